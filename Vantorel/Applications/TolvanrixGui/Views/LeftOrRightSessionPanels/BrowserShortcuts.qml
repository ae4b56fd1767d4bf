import QtQuick 2.4
import QtQuick.Controls 1.3
import "../../Styles" as OurStyles

// The mount points of a file pane; clicking one shows its root.
Item {
    id: shortcuts

    property var browser: null

    function setTheFolderBrowserViewModel(value) {
        browser = value;
    }

    ScrollView {
        anchors { fill: parent; topMargin: 26; leftMargin: 10 }
        style: OurStyles.ControlStyles.scrollViewStyle

        ListView {
            id: mountPointList
            objectName: "mountPointList"
            model: shortcuts.browser ? shortcuts.browser.mountPoints : null
            currentIndex: shortcuts.browser ? shortcuts.browser.selectedMountPointIndex : -1
            highlightMoveVelocity: 400000
            highlight: Rectangle {
                color: OurStyles.ControlStyles.theme.browserShortcutHighlight
            }
            delegate: Button {
                width: mountPointList.width
                text: model.display !== undefined ? model.display : ""
                style: OurStyles.ControlStyles.buttonStyleDrive
                onClicked: {
                    if (shortcuts.browser)
                        shortcuts.browser.handleSingleClickOnMountPoint(index);
                }
            }
        }
    }
}
