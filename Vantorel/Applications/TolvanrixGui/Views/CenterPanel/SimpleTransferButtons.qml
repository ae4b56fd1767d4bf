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

    // What the two transfer buttons show: the arrow over the button's caption.
    component ArrowOverCaption: Column {
        property alias arrowRotation: arrow.rotation
        property alias caption: captionText.text
        spacing: 6
        Image {
            id: arrow
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:///Images/Arrow.svg"
        }
        // A long translation ("Herunterladen") is set smaller rather than cut or run into its neighbour.
        Text {
            id: captionText
            anchors.horizontalCenter: parent.horizontalCenter
            width: 65
            horizontalAlignment: Text.AlignHCenter
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
            textFormat: Text.PlainText
            color: OurStyles.ControlStyles.theme.buttonForeground
            font.family: OurStyles.ControlStyles.semiboldFont
            font.pixelSize: 14
            font.bold: true
            renderType: Text.NativeRendering
        }
    }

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
            ArrowOverCaption {
                arrowRotation: 180
                caption: qsTr("Download") + simpleButtons._hack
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
            ArrowOverCaption {
                caption: qsTr("Upload") + simpleButtons._hack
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
