import QtQuick 2.4
import QtQuick.Layouts 1.1
import "../../Controls" as OurControls

// The mount points beside the file table of one browser, with a movable border between them.
OurControls.SplitView {
    readonly property alias table: table

    function setTheFolderBrowserViewModel(browser) {
        shortcuts.setTheFolderBrowserViewModel(browser);
        table.setTheFolderBrowserViewModel(browser);
    }

    orientation: Qt.Horizontal

    BrowserShortcuts {
        id: shortcuts
        width: 150
        Layout.minimumWidth: 90
        Layout.maximumWidth: 500
    }

    Browser {
        id: table
        Layout.fillWidth: true
        Layout.minimumWidth: 200
    }
}
