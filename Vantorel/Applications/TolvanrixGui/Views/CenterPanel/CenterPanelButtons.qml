import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import "../../Controls" as OurControls
import "../../Styles" as OurStyles

// The centre column's transfer buttons in the advanced layout: download, upload, a new watch folder,
// and the way to the simple layout.
Column {
    id: advancedButtons

    readonly property bool _hasMain: typeof gl_main !== "undefined" && gl_main !== null
    readonly property bool _hasMainWindow: typeof mainWindow !== "undefined" && mainWindow !== null
    readonly property string _hack: OurStyles.ControlStyles.hack

    width: 145
    spacing: 0

    Row {
        spacing: 0

        OurControls.ButtonWhite {
            objectName: "downloadButton"
            width: 73
            height: 70
            minimumWidth: 73
            minimumHeight: 70
            borderRight: false
            action: advancedButtons._hasMainWindow ? mainWindow.advancedDownloadFilesAndFolders : null
            Image {
                source: "qrc:///Images/Arrow.svg"
                rotation: 180
            }
        }
        OurControls.ButtonWhite {
            objectName: "uploadButton"
            width: 72
            height: 70
            minimumWidth: 72
            minimumHeight: 70
            borderLeft: false
            action: advancedButtons._hasMainWindow ? mainWindow.advancedUploadFilesAndFolders : null
            Image {
                source: "qrc:///Images/Arrow.svg"
            }
        }
    }

    Item { width: 1; height: 10 }

    OurControls.ButtonWhite {
        objectName: "watchFolderButton"
        width: 145
        height: 37
        minimumWidth: 145
        minimumHeight: 37
        action: advancedButtons._hasMainWindow ? mainWindow.advancedAddNewWatchFolder : null
        Item {
            implicitWidth: 125
            implicitHeight: 20
            // Set smaller where a translation would otherwise run into the arrow.
            OurControls.Heading2 {
                anchors { left: parent.left; right: watchFolderArrow.left; rightMargin: 6
                          verticalCenter: parent.verticalCenter }
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 8
                text: qsTr("Watch Folder") + advancedButtons._hack
            }
            Image {
                id: watchFolderArrow
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                source: "qrc:///Images/Arrow.svg"
                sourceSize { width: 10; height: 10 }
            }
        }
    }

    Item { width: 1; height: 25 }

    OurControls.ButtonWhite {
        objectName: "basicModeButton"
        width: 145
        minimumWidth: 145
        text: qsTr("Basic Mode") + advancedButtons._hack
        onClicked: {
            if (advancedButtons._hasMain && gl_main.orchestrationData)
                gl_main.orchestrationData.isSimpleMode = true;
        }
    }
}
