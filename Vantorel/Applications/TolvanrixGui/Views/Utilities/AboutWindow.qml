import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import QtQuick.Window 2.2
import "../../Controls" as OurControls
import "../../Styles" as OurStyles

// The program's version and maker. Destroys itself once closed.
Window {
    id: aboutWindow

    title: qsTr("About Vantorel") + OurStyles.ControlStyles.hack
    width: 400
    height: 220
    minimumWidth: 400
    maximumWidth: 400
    minimumHeight: 220
    maximumHeight: 220
    modality: Qt.ApplicationModal
    color: OurStyles.ControlStyles.theme.backgroundPanel1

    onVisibleChanged: {
        if (!visible)
            aboutWindow.destroy();
    }

    Action {
        id: closeAction
        text: qsTr("OK") + OurStyles.ControlStyles.hack
        onTriggered: aboutWindow.close()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        focus: true
        Component.onCompleted: forceActiveFocus()
        Keys.onEscapePressed: closeAction.trigger()
        Keys.onReturnPressed: closeAction.trigger()
        Keys.onEnterPressed: closeAction.trigger()

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Column {
                anchors { fill: parent; margins: 30 }
                spacing: 6
                Image {
                    anchors.horizontalCenter: parent.horizontalCenter
                    source: OurStyles.ControlStyles.theme.vantorelAboutWindowLogoPath
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 8
                    OurControls.Heading2 { text: qsTr("Version") + OurStyles.ControlStyles.hack }
                    OurControls.TextBlock { text: typeof gl_main !== "undefined" && gl_main ? gl_main.version : "" }
                }
                OurControls.TextBlock {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("Made by Pemvara, 2017.") + OurStyles.ControlStyles.hack
                }
            }
        }

        OurControls.ButtonBand {
            OurControls.ButtonWhite { action: closeAction }
        }
    }
}
