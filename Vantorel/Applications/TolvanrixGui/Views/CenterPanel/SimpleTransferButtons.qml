import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import "../../Controls" as OurControls
import "../../Styles" as OurStyles

// The centre column's transfer buttons in the simple layout: large download and upload buttons, and the
// way back to the advanced layout.
Column {
    id: simpleButtons

    readonly property bool _hasMain: typeof gl_main !== "undefined" && gl_main !== null
    readonly property bool _hasMainWindow: typeof mainWindow !== "undefined" && mainWindow !== null
    readonly property string _hack: OurStyles.ControlStyles.hack

    width: 145
    spacing: 25

    Row {
        spacing: 0

        OurControls.ButtonWhite {
            objectName: "downloadButton"
            width: 73
            height: 100
            minimumWidth: 73
            minimumHeight: 100
            borderRight: false
            action: simpleButtons._hasMainWindow ? mainWindow.simpleDownloadFilesAndFolders : null
            Column {
                spacing: 6
                Image {
                    anchors.horizontalCenter: parent.horizontalCenter
                    source: "qrc:///Images/Arrow.svg"
                    rotation: 180
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("Download") + simpleButtons._hack
                    color: OurStyles.ControlStyles.theme.buttonForeground
                    font.family: OurStyles.ControlStyles.semiboldFont
                    font.pixelSize: 14
                    font.bold: true
                    renderType: Text.NativeRendering
                }
            }
        }
        OurControls.ButtonWhite {
            objectName: "uploadButton"
            width: 72
            height: 100
            minimumWidth: 72
            minimumHeight: 100
            borderLeft: false
            action: simpleButtons._hasMainWindow ? mainWindow.simpleUploadFilesAndFolders : null
            Column {
                spacing: 6
                Image {
                    anchors.horizontalCenter: parent.horizontalCenter
                    source: "qrc:///Images/Arrow.svg"
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("Upload") + simpleButtons._hack
                    color: OurStyles.ControlStyles.theme.buttonForeground
                    font.family: OurStyles.ControlStyles.semiboldFont
                    font.pixelSize: 14
                    font.bold: true
                    renderType: Text.NativeRendering
                }
            }
        }
    }

    OurControls.ButtonWhite {
        objectName: "advancedModeButton"
        width: 145
        minimumWidth: 145
        text: qsTr("Advanced Mode") + simpleButtons._hack
        onClicked: {
            if (simpleButtons._hasMain && gl_main.orchestrationData)
                gl_main.orchestrationData.isSimpleMode = false;
        }
    }
}
