import QtQuick 2.4
import QtQuick.Controls 1.3
import "../../../Controls" as OurControls
import "../../../Styles" as OurStyles

// The bookmarks, each deleted after the user confirms it.
Rectangle {
    id: bookmarksTab

    readonly property var _bookmarks: typeof gl_main !== "undefined" && gl_main && gl_main.settingsData
                                      ? gl_main.settingsData.bookmarksData : null
    readonly property string _hack: OurStyles.ControlStyles.hack

    color: OurStyles.ControlStyles.theme.backgroundPanel1

    // The main window, when the settings window was made by it (its id is visible through the creating context).
    function _mainWindow() {
        return typeof mainWindow !== "undefined" ? mainWindow : null;
    }

    function _createMessageBox() {
        var main = _mainWindow();
        if (main !== null && typeof main.createWindowCentered === "function")
            return main.createWindowCentered("qrc:///Views/Utilities/MessageBoxWindow.qml", main);
        var component = Qt.createComponent("qrc:///Views/Utilities/MessageBoxWindow.qml");
        if (component.status === Component.Error) {
            console.log("Cannot load: " + component.errorString());
            return null;
        }
        return component.createObject(bookmarksTab);
    }

    // Asks before the bookmark of the row is deleted; returns the question's window (null when it cannot be made).
    function askToRemove(row) {
        var messageBox = _createMessageBox();
        if (messageBox === null)
            return null;
        messageBox.captionText = qsTr("Warning") + _hack;
        messageBox.messageText = qsTr("Do you want to delete this bookmark?") + _hack;
        messageBox.imageType = "Warning";
        messageBox.buttonType = "YesNo";
        messageBox.yesButtonClicked.connect(function() {
            if (bookmarksTab._bookmarks)
                bookmarksTab._bookmarks.removeBookmarkAt(row);
        });
        messageBox.show();
        return messageBox;
    }

    TableView {
        id: bookmarksTable
        objectName: "bookmarksTable"
        anchors { fill: parent; margins: 30 }
        frameVisible: false
        style: OurStyles.ControlStyles.tableViewStyle
        model: bookmarksTab._bookmarks

        Keys.onDeletePressed: {
            var firstSelected = -1;
            bookmarksTable.selection.forEach(function(row) {
                if (firstSelected < 0)
                    firstSelected = row;
            });
            if (firstSelected >= 0)
                bookmarksTab.askToRemove(firstSelected);
            event.accepted = true;
        }

        TableViewColumn {
            title: qsTr("Server") + bookmarksTab._hack
            role: "server"
            width: OurStyles.ControlStyles.fittingColumnWidth(150, title)
        }
        TableViewColumn {
            title: qsTr("Username") + bookmarksTab._hack
            role: "username"
            width: OurStyles.ControlStyles.fittingColumnWidth(190, title)
        }
        TableViewColumn {
            width: 26
            resizable: false
            movable: false
            delegate: OurControls.ButtonTransparent {
                onClicked: bookmarksTab.askToRemove(styleData.row)
                Image {
                    source: styleData.selected ? "qrc:///Images/TrashWhite.svg" : "qrc:///Images/TrashBlack.svg"
                    sourceSize { width: 16; height: 16 }
                }
            }
        }
    }
}
