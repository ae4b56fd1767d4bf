import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import "../../Styles" as OurStyles

// The coloured bar on top of a session tab: the server's operating system, version and data channel,
// the connection's limits and, for remote sessions, the server's configuration.
Rectangle {
    id: serverBar

    property var session: null
    property var browser: null
    readonly property string _operatingSystem: session ? session.operatingSystem : ""

    function setTheSession(value, fileBrowser) {
        session = value;
        browser = fileBrowser;
    }

    implicitHeight: 46
    height: 46
    color: {
        if (!session)
            return OurStyles.ControlStyles.theme.highlightBlue;
        if (session.isLocal === true)
            return OurStyles.ControlStyles.theme.highlightBlueForLocalSession;
        if (session.isReconnecting === true)
            return OurStyles.ControlStyles.theme.reconnectingTabBackground;
        if (session.isSimulatedIO === true)
            return OurStyles.ControlStyles.theme.simulatedIO;
        return OurStyles.ControlStyles.theme.highlightBlue;
    }

    RowLayout {
        anchors { fill: parent; leftMargin: 10; rightMargin: 10 }
        spacing: 10

        Image {
            Layout.alignment: Qt.AlignVCenter
            source: {
                switch (serverBar._operatingSystem) {
                case "Windows": return "qrc:///Images/Windows.png";
                case "Darwin": return "qrc:///Images/Apple.png";
                case "Linux": return "qrc:///Images/Linux.png";
                default: return "";
                }
            }
        }

        Text {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignVCenter
            text: serverBar._operatingSystem === "Darwin" ? "OS X" : serverBar._operatingSystem
            color: "white"
            opacity: 0.5
            font.family: OurStyles.ControlStyles.semiboldFont
            font.weight: OurStyles.ControlStyles.semiboldWeight
            font.pixelSize: 11
            renderType: Text.NativeRendering
        }

        Text {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignVCenter
            text: serverBar.session ? serverBar.session.versionAndDataChannelType : ""
            color: "white"
            opacity: 0.5
            font.family: OurStyles.ControlStyles.semiboldFont
            font.weight: OurStyles.ControlStyles.semiboldWeight
            font.pixelSize: 11
            renderType: Text.NativeRendering
        }

        GridLayout {
            objectName: "limitsGrid"
            Layout.alignment: Qt.AlignVCenter
            columns: 2
            rowSpacing: 0
            columnSpacing: 5
            visible: serverBar.session !== null && serverBar.session.showUploadDownloadLimitValues === true

            Text {
                text: qsTr("Upload Limit") + OurStyles.ControlStyles.hack
                color: "white"
                opacity: 0.5
                font.family: OurStyles.ControlStyles.blackFont
                font.weight: OurStyles.ControlStyles.blackWeight
                font.pixelSize: 11
                renderType: Text.NativeRendering
            }
            Text {
                text: serverBar.session ? serverBar.session.uploadBandwidthLimitAsString : ""
                color: "white"
                opacity: 0.5
                font.family: OurStyles.ControlStyles.semiboldFont
                font.weight: OurStyles.ControlStyles.semiboldWeight
                font.pixelSize: 11
                renderType: Text.NativeRendering
            }
            Text {
                text: qsTr("Download Limit") + OurStyles.ControlStyles.hack
                color: "white"
                opacity: 0.5
                font.family: OurStyles.ControlStyles.blackFont
                font.weight: OurStyles.ControlStyles.blackWeight
                font.pixelSize: 11
                renderType: Text.NativeRendering
            }
            Text {
                text: serverBar.session ? serverBar.session.downloadBandwidthLimitAsString : ""
                color: "white"
                opacity: 0.5
                font.family: OurStyles.ControlStyles.semiboldFont
                font.weight: OurStyles.ControlStyles.semiboldWeight
                font.pixelSize: 11
                renderType: Text.NativeRendering
            }
        }

        Item { Layout.fillWidth: true }

        Row {
            objectName: "remoteButtons"
            Layout.alignment: Qt.AlignVCenter
            spacing: 5
            visible: serverBar.session !== null && serverBar.session.canClose === true

            Button {
                objectName: "transferReportButton"
                text: qsTr("Transfer Report") + OurStyles.ControlStyles.hack
                style: OurStyles.ControlStyles.buttonStyleColored
                // Kept for the transfer report window, which the bar does not offer.
                visible: false
                onClicked: {
                    var window = mainWindow.createWindowCentered(
                                "qrc:///Views/LeftOrRightSessionPanels/TransferReport/TransferReportWindow.qml",
                                mainWindow, { "session": serverBar.session });
                    if (window)
                        window.show();
                }
            }

            Button {
                objectName: "configureButton"
                text: qsTr("Configure") + OurStyles.ControlStyles.hack
                style: OurStyles.ControlStyles.buttonStyleColored
                visible: serverBar.session !== null && serverBar.session.canConfigureServer === true
                onClicked: {
                    var window = mainWindow.createWindowCentered(
                                "qrc:///Views/LeftOrRightSessionPanels/Configuration/ConfigurationWindow.qml",
                                mainWindow, { "session": serverBar.session });
                    if (window)
                        window.show();
                }
            }
        }
    }
}
