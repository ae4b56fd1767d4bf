import QtQuick 2.4
import QtQuick.Controls 1.3
import "../../Controls" as OurControls
import "../../Styles" as OurStyles

// The watch folders: one row per watch folder, with a button that deletes it after asking.
Item {
    id: watchFoldersTab

    readonly property string _hack: OurStyles.ControlStyles.hack
    readonly property var _watchFoldersData: typeof gl_main !== "undefined" && gl_main !== null
                                             ? gl_main.watchFoldersData : null

    anchors.fill: parent
    enabled: !mainWindow.activeSessionIsReconnecting()

    // Asks first; only "Yes" removes the watch folder of the row.
    function askToRemove(row) {
        var messageBox = mainWindow.createWindowCentered("qrc:///Views/Utilities/MessageBoxWindow.qml", mainWindow, {
            "captionText": qsTr("Warning") + watchFoldersTab._hack,
            "messageText": qsTr("Are you sure you want to delete this Watch Folder?") + watchFoldersTab._hack,
            "imageType": "Warning",
            "buttonType": "YesNo"
        });
        if (messageBox === null)
            return;
        messageBox.yesButtonClicked.connect(function() {
            if (watchFoldersTab._watchFoldersData)
                watchFoldersTab._watchFoldersData.removeWatchFolder(row);
        });
        messageBox.show();
    }

    TableView {
        id: watchFoldersTable
        objectName: "watchFoldersTable"
        anchors.fill: parent
        frameVisible: false
        style: OurStyles.ControlStyles.tableViewStyle
        model: watchFoldersTab._watchFoldersData ? watchFoldersTab._watchFoldersData.watchFoldersList : null

        TableViewColumn {
            title: qsTr("Name") + watchFoldersTab._hack
            role: "name"
            width: OurStyles.ControlStyles.fittingColumnWidth(200, title)
        }
        TableViewColumn {
            title: qsTr("Source") + watchFoldersTab._hack
            role: "source"
            width: OurStyles.ControlStyles.fittingColumnWidth(200, title)
        }
        TableViewColumn {
            title: qsTr("Destination") + watchFoldersTab._hack
            role: "destination"
            width: OurStyles.ControlStyles.fittingColumnWidth(200, title)
        }
        TableViewColumn {
            title: qsTr("Added") + watchFoldersTab._hack
            role: "added"
            width: OurStyles.ControlStyles.dateColumnWidth(150, title)
        }
        TableViewColumn {
            title: qsTr("Recursive") + watchFoldersTab._hack
            role: "recursive"
            width: OurStyles.ControlStyles.fittingColumnWidth(150, title)
        }
        TableViewColumn {
            title: qsTr("Connection") + watchFoldersTab._hack
            role: "connection"
            width: OurStyles.ControlStyles.fittingColumnWidth(150, title)
        }
        TableViewColumn {
            width: 50
            resizable: false
            movable: false
            delegate: OurControls.ButtonTransparent {
                onClicked: watchFoldersTab.askToRemove(styleData.row)
                Image {
                    source: styleData.selected ? "qrc:///Images/TrashWhite.svg" : "qrc:///Images/TrashBlack.svg"
                    sourceSize { width: 16; height: 16 }
                }
            }
        }
    }
}
