import QtQuick 2.4
import QtQuick.Layouts 1.1
import "../../Controls" as OurControls
import "../../Styles" as OurStyles

// The address bar: one button per level of the folder shown, laid out from the right so that the
// deepest folder stays visible when the path is too long. A button opens its level.
Item {
    id: buttonBar

    property var browser: null
    property var _addressButtons: []
    property var _filler: null

    // After a button has opened its level; the table next to the bar clears its selection.
    signal addressButtonClicked(string relativeFolder)

    clip: true

    function setTheFolderBrowserViewModel(value) {
        browser = value;
    }

    // The relative path of each level: the mount point's is empty, then each folder joined with "/".
    function relativeFolders(names) {
        var folders = [];
        var path = "";
        for (var i = 0; i < names.length; ++i) {
            if (i === 1)
                path = names[i];
            else if (i > 1)
                path = path + "/" + names[i];
            folders.push(path);
        }
        return folders;
    }

    function showDirectory(names) {
        if (_filler === null)
            _filler = fillerComponent.createObject(row);
        for (var i = 0; i < _addressButtons.length; ++i) {
            _addressButtons[i].visible = false;
            _addressButtons[i].destroy();
        }
        var buttons = [];
        var folders = relativeFolders(names);
        for (var j = names.length - 1; j >= 0; --j) {
            var button = addressButtonComponent.createObject(row, { "text": names[j], "relativeFolder": folders[j] });
            if (button)
                buttons.push(button);
        }
        _addressButtons = buttons;
    }

    Connections {
        target: buttonBar.browser
        ignoreUnknownSignals: true
        function onCurrentVisibleDirectoryHasChangedSignal(directoryButtonNames) {
            buttonBar.showDirectory(directoryButtonNames);
        }
    }

    Component {
        id: fillerComponent
        OurControls.AddressBarEditButton {}
    }

    Component {
        id: addressButtonComponent
        OurControls.AddressBarButton {
            onClickedSignal: {
                if (buttonBar.browser)
                    buttonBar.browser.selectRelativeDirectory(relativeFolder);
                buttonBar.addressButtonClicked(relativeFolder);
            }
        }
    }

    RowLayout {
        id: row
        anchors.fill: parent
        layoutDirection: Qt.RightToLeft
        spacing: 0
    }

    Rectangle {
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        width: 1
        color: OurStyles.ControlStyles.theme.addressbarBorder
    }
    Rectangle {
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; leftMargin: 1 }
        width: 1
        color: OurStyles.ControlStyles.theme.buttonShadow
        opacity: 0.15
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: OurStyles.ControlStyles.theme.buttonShadow
        opacity: 0.15
    }
}
