import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import "../../Controls" as OurControls
import "../../Styles" as OurStyles

// The content of one session tab: server bar, "up one folder" and address bar, mount points beside the
// file table, and the details of the selection. Greyed and deaf to input while its session reconnects.
Item {
    id: browserTab

    // The session view model, set once by setTheSession.
    property var session: null
    property string _clientID: ""
    property bool _isSimulatedIO: false
    readonly property var _browser: session ? session.mainBrowser : null

    enabled: session !== null && session.isReconnecting !== true

    function setTheSession(value) {
        session = value;
        _clientID = value ? value.clientID : "";
        _isSimulatedIO = value ? value.isSimulatedIO === true : false;
        serverBar.setTheSession(value, _browser);
        addressBar.setTheFolderBrowserViewModel(_browser);
        panes.setTheFolderBrowserViewModel(_browser);
        details.setTheFolderBrowserViewModel(_browser);
    }

    function getSession() { return session; }
    function getClientID() { return _clientID; }
    function getSelectedFilesAndFolderCount() { return panes.table ? panes.table.getSelectedCount() : 0; }
    function getSelectedFilesAndFolders() { return panes.table ? panes.table.getSelectedRows() : []; }
    function clearBrowserTableSelection() {
        if (panes.table)
            panes.table.clearSelection();
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 10

        BrowserServerBar {
            id: serverBar
            Layout.fillWidth: true
        }

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 48

            RowLayout {
                anchors { fill: parent; leftMargin: 10; rightMargin: 10; topMargin: 10; bottomMargin: 10 }
                spacing: 0

                OurControls.ButtonWhite {
                    id: upOneFolderButton
                    objectName: "upOneFolderButton"
                    Layout.preferredWidth: 30
                    Layout.preferredHeight: 28
                    minimumWidth: 30
                    minimumHeight: 28
                    opacity: 0.5
                    action: Action {
                        enabled: browserTab._browser !== null && browserTab._browser.canNavigateUpOneFolder === true
                        onTriggered: browserTab._browser.navigateUpOneFolder()
                    }
                    Image {
                        anchors.centerIn: parent
                        source: OurStyles.ControlStyles._themeIsDark ? "qrc:///Images/UpALevelWhite.svg"
                                                                     : "qrc:///Images/UpALevelBlack.svg"
                    }
                }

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

        BrowserSelectedDetails {
            id: details
            Layout.fillWidth: true
            tabEnabled: browserTab.enabled
        }
    }
}
