import QtQuick 2.4
import QtQuick.Controls 1.3
import "../../Styles" as OurStyles

// The file and folder table of a pane. Its selection goes to the browser view model with every change
// (it becomes the transfer selection); a selection the model sets is applied without being sent back.
// Offers delete, rename and new folder by context menu and keys, where the session allows changes.
Item {
    id: browserItem

    property var browser: null
    readonly property bool _contextMenuOn: browser !== null && browser.shouldDisplayContextMenu === true
    property bool _applyingModelSelection: false

    function setTheFolderBrowserViewModel(value) {
        browser = value;
    }

    function clearSelection() {
        table.selection.clear();
    }

    function getSelectedCount() {
        return table.selection.count;
    }

    function getSelectedRows() {
        var rows = [];
        table.selection.forEach(function(row) { rows.push(row); });
        return rows;
    }

    function _firstSelectedRow() {
        var rows = getSelectedRows();
        return rows.length > 0 ? rows[0] : 0;
    }

    function _openNameWindow(title, name, onOk) {
        var window = mainWindow.createWindowCentered("qrc:///Views/LeftOrRightSessionPanels/FileOrFolderNameWindow.qml",
                                                     mainWindow, { "nameTextFieldText": name });
        if (window === null)
            return;
        window.title = title;
        window.okButtonClicked.connect(onOk);
        window.show();
    }

    function deleteSelected() {
        if (!browser || !browser.anyFilesOrFoldersCurrentlySelected())
            return;
        var window = mainWindow.createWindowCentered("qrc:///Views/Utilities/MessageBoxWindow.qml", mainWindow, {
            "captionText": qsTr("Warning") + OurStyles.ControlStyles.hack,
            "messageText": qsTr("Are you sure you want to delete the selected file/folder(s)?") + OurStyles.ControlStyles.hack,
            "imageType": "Warning",
            "buttonType": "YesNo"
        });
        if (window === null)
            return;
        window.yesButtonClicked.connect(function() {
            browserItem.browser.deleteSelectedFilesOrFolders();
            browserItem.clearSelection();
        });
        window.show();
    }

    function renameSelected() {
        if (!browser)
            return;
        var name = browser.getFileOrFolderThatWillBeRenamed();
        if (name === "")
            return;
        _openNameWindow(qsTr("Rename") + OurStyles.ControlStyles.hack, name, function(newName) {
            browserItem.browser.renameFirstSelectedFileOrFolder(newName);
            browserItem.clearSelection();
        });
    }

    function createNewFolder() {
        if (!browser)
            return;
        _openNameWindow(qsTr("New Folder") + OurStyles.ControlStyles.hack, "", function(newName) {
            browserItem.browser.createNewFolder(newName);
            browserItem.clearSelection();
        });
    }

    // The table's answer to a key that is not one of the file operations: the row search.
    function _searchByKey(event) {
        if (!browser)
            return;
        var current = _firstSelectedRow();
        var answer = browser.handleFileOrFolderSelectedByHotkeys(current, event.key, event.modifiers);
        if (answer === current)
            return;
        table.selection.clear();
        if (answer >= 0) {
            table.currentRow = answer;
            table.selection.select(answer);
            table.positionViewAtRow(answer, ListView.Contain);
        }
        event.accepted = true;
    }

    Connections {
        target: browserItem.browser
        ignoreUnknownSignals: true
        function onSetSelectedFilesAndFoldersSignal(selectedRows) {
            browserItem._applyingModelSelection = true;
            table.selection.clear();
            for (var i = 0; i < selectedRows.length; ++i)
                table.selection.select(selectedRows[i]);
            browserItem._applyingModelSelection = false;
        }
        function onCurrentMountPointChangedSignal() {
            table.selection.clear();
        }
    }

    // A cell that shows its value as plain text.
    Component {
        id: textCell
        Item {
            opacity: table.enabled ? 1 : 0.5
            Text {
                objectName: "tableCell"
                textFormat: Text.PlainText
                anchors { fill: parent; leftMargin: 10; rightMargin: 10 }
                text: styleData.value !== undefined && styleData.value !== null ? styleData.value : ""
                color: styleData.selected ? "white" : OurStyles.ControlStyles.theme.foregroundText
                font.family: OurStyles.ControlStyles.regularFont
                font.pixelSize: 14
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                renderType: Text.NativeRendering
            }
        }
    }

    TableView {
        id: table
        objectName: "fileTable"
        anchors.fill: parent
        model: browserItem.browser ? browserItem.browser.fileList : null
        sortIndicatorVisible: true
        focus: true
        frameVisible: false
        selectionMode: browserItem.browser && browserItem.browser.singleSelectionMode === true
                       ? SelectionMode.SingleSelection : SelectionMode.ExtendedSelection
        style: OurStyles.ControlStyles.tableViewStyle

        rowDelegate: Rectangle {
            height: 26
            color: styleData.selected ? OurStyles.ControlStyles.theme.highlightBlue
                                      : (styleData.alternate ? OurStyles.ControlStyles.theme.tableRow
                                                             : OurStyles.ControlStyles.theme.tableRowAlternate)
        }

        onSortIndicatorColumnChanged: {
            if (browserItem.browser)
                browserItem.browser.sort(sortIndicatorColumn, sortIndicatorOrder);
        }
        onSortIndicatorOrderChanged: {
            if (browserItem.browser)
                browserItem.browser.sort(sortIndicatorColumn, sortIndicatorOrder);
        }
        onDoubleClicked: {
            if (browserItem.browser)
                browserItem.browser.handleDoubleClickOnFolder(row);
            selection.clear();
        }

        Keys.onPressed: {
            if (browserItem._contextMenuOn) {
                if (event.key === Qt.Key_F2) {
                    browserItem.renameSelected();
                    event.accepted = true;
                    return;
                }
                if (event.key === Qt.Key_Delete) {
                    browserItem.deleteSelected();
                    event.accepted = true;
                    return;
                }
                if (event.key === Qt.Key_N && (event.modifiers & (Qt.ShiftModifier | Qt.ControlModifier))) {
                    browserItem.createNewFolder();
                    event.accepted = true;
                    return;
                }
            }
            browserItem._searchByKey(event);
        }

        TableViewColumn {
            role: "typeCommaName"
            title: qsTr("Name") + OurStyles.ControlStyles.hack
            width: 130
            delegate: Item {
                readonly property string _value: styleData.value !== undefined && styleData.value !== null
                                                 ? styleData.value : ""
                opacity: table.enabled ? 1 : 0.5
                Image {
                    id: rowIcon
                    anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
                    width: 16
                    height: 16
                    fillMode: Image.PreserveAspectFit
                    source: parent._value.charAt(0) === "1"
                            ? "qrc:///Images/Folder.svg"
                            : (parent._value.charAt(0) === "0"
                               ? (styleData.selected ? "qrc:///Images/FileWhite.svg" : "qrc:///Images/File.svg") : "")
                }
                Text {
                    objectName: "tableCell"
                    textFormat: Text.PlainText
                    anchors { left: rowIcon.right; leftMargin: 6; right: parent.right; rightMargin: 10
                              verticalCenter: parent.verticalCenter }
                    text: parent._value.substring(2)
                    color: styleData.selected ? "white" : OurStyles.ControlStyles.theme.foregroundText
                    font.family: OurStyles.ControlStyles.regularFont
                    font.pixelSize: 14
                    // A long name keeps its beginning and its extension.
                    elide: Text.ElideMiddle
                    renderType: Text.NativeRendering
                }
            }
        }
        TableViewColumn {
            role: "dateModified"
            title: qsTr("Date modified") + OurStyles.ControlStyles.hack
            width: OurStyles.ControlStyles.dateColumnWidth(110, title)
            delegate: textCell
        }
        TableViewColumn {
            role: "size"
            title: qsTr("Size") + OurStyles.ControlStyles.hack
            width: OurStyles.ControlStyles.fittingColumnWidth(70, title)
            delegate: textCell
        }
    }

    Connections {
        target: table.selection
        function onSelectionChanged() {
            if (browserItem._applyingModelSelection || !browserItem.browser)
                return;
            browserItem.browser.updateFilesFoldersSelection(browserItem.getSelectedRows());
        }
    }

    // Right clicks only; every other click goes to the table.
    MouseArea {
        anchors.fill: table
        acceptedButtons: Qt.RightButton
        onPressed: {
            if (!browserItem._contextMenuOn)
                return;
            var row = table.rowAt(mouse.x, mouse.y);
            if (row >= 0) {
                if (!table.selection.contains(row)) {
                    table.selection.clear();
                    table.currentRow = row;
                    table.selection.select(row);
                }
                fileMenu.popup();
            } else {
                emptySpaceMenu.popup();
            }
        }
    }

    Menu {
        id: fileMenu
        style: OurStyles.ControlStyles.menuStyleLite
        MenuItem {
            text: qsTr("Delete") + OurStyles.ControlStyles.hack
            iconSource: "qrc:///Images/TrashBlack.svg"
            onTriggered: browserItem.deleteSelected()
        }
        MenuItem {
            text: qsTr("Rename") + OurStyles.ControlStyles.hack
            enabled: table.selection.count === 1
            onTriggered: browserItem.renameSelected()
        }
        MenuSeparator {}
        MenuItem {
            text: qsTr("New Folder") + OurStyles.ControlStyles.hack
            iconSource: "qrc:///Images/FolderBlack.svg"
            onTriggered: browserItem.createNewFolder()
        }
    }

    Menu {
        id: emptySpaceMenu
        style: OurStyles.ControlStyles.menuStyleLite
        MenuItem {
            text: qsTr("New Folder") + OurStyles.ControlStyles.hack
            iconSource: "qrc:///Images/FolderBlack.svg"
            onTriggered: browserItem.createNewFolder()
        }
    }
}
