import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import QtQuick.Window 2.2
import "../../Controls" as OurControls
import "../../Styles" as OurStyles

// Picks a folder through a folder-only browser: address bar, mount points and folder table, without
// server bar or details. Destroys itself once closed.
Window {
    id: folderBrowserWindow

    property var browser: null

    signal selectButtonClicked()
    signal cancelButtonClicked()

    function setTheFolderBrowserViewModel(fileOrFolderBrowser, actualFileSystem) {
        browser = fileOrFolderBrowser;
        if (browser)
            browser.doTheInitialLoadCalledFromJavaScriptWhenAFolderBrowser(actualFileSystem);
        addressBar.setTheFolderBrowserViewModel(browser);
        panes.setTheFolderBrowserViewModel(browser);
    }

    function getSelectedMountPointIndex() { return browser ? browser.selectedMountPointIndex : -1; }
    function getSelectedMountPointName() { return browser ? browser.selectedMountPointName : ""; }
    function getSelectedMountPointFullPath() { return browser ? browser.selectedMountPointFullPath : ""; }
    function getSelectedMountPointRelativeDirectory() { return browser ? browser.selectedMountPointRelativeDirectory : ""; }
    function getSelectedEffectiveFileOrFolderPath() { return browser ? browser.selectedEffectiveFileOrFolderPath : ""; }
    function getHasFolderSelected() { return browser ? browser.hasFolderSelected === true : false; }

    title: qsTr("Browse Folder") + OurStyles.ControlStyles.hack
    width: 640
    height: 480
    minimumWidth: 640
    minimumHeight: 480
    modality: Qt.ApplicationModal
    color: OurStyles.ControlStyles.theme.backgroundPanel1

    onVisibleChanged: {
        if (!visible)
            folderBrowserWindow.destroy();
    }

    Action {
        id: selectAction
        text: qsTr("Select") + OurStyles.ControlStyles.hack
        shortcut: "Return"
        enabled: folderBrowserWindow.getHasFolderSelected()
        onTriggered: {
            folderBrowserWindow.selectButtonClicked();
            folderBrowserWindow.close();
        }
    }
    Action {
        id: cancelAction
        text: qsTr("Cancel") + OurStyles.ControlStyles.hack
        shortcut: "Escape"
        onTriggered: {
            folderBrowserWindow.cancelButtonClicked();
            folderBrowserWindow.close();
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 10

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 48

            RowLayout {
                anchors { fill: parent; leftMargin: 10; rightMargin: 10; topMargin: 10; bottomMargin: 10 }
                spacing: 0

                ButtonBar {
                    id: addressBar
                    Layout.fillWidth: true
                    Layout.preferredHeight: 28
                    onAddressButtonClicked: panes.table.clearSelection()
                }
            }
        }

        BrowserPanes {
            id: panes
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        OurControls.ButtonBand {
            rightMargin: 20
            OurControls.ButtonWhite {
                objectName: "Select"
                action: selectAction
            }
            OurControls.ButtonWhite {
                objectName: "Cancel"
                action: cancelAction
            }
        }
    }
}
