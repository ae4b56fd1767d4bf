import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import "../../../../Controls" as OurControls
import "../../../../Styles" as OurStyles

// The server's shares: add, edit and remove. A share that a locked user depends on is not removed.
Item {
    id: sharesTab
    objectName: "sharesTab"

    readonly property var _shares: configurationWindow.session && configurationWindow.session.configuration
                                   ? configurationWindow.session.configuration.sharesData : null

    function _firstSelectedRow() {
        var first = -1;
        sharesTable.selection.forEach(function(row) {
            if (first < 0)
                first = row;
        });
        return first;
    }

    function _openShareWindow(title, name, path, onOk) {
        var window = mainWindow.createWindowCentered(
                    "qrc:///Views/LeftOrRightSessionPanels/Configuration/Shares/AddShareWindow.qml",
                    configurationWindow, {
                        "injectedFolderBrowser": configurationWindow.session.altFolderOnlyBrowser,
                        "nameValue": name,
                        "pathValue": path
                    });
        if (window === null)
            return;
        window.title = title;
        window.okButtonClicked.connect(onOk);
        window.show();
    }

    function addShare() {
        if (!_shares)
            return;
        _openShareWindow(qsTr("Add Share") + OurStyles.ControlStyles.hack, "", "", function(name, path) {
            sharesTab._shares.addShare(name, path);
        });
    }

    function editShare(row) {
        if (!_shares || row < 0)
            return;
        _openShareWindow(qsTr("Edit Share") + OurStyles.ControlStyles.hack, _shares.getShareName(row),
                         _shares.getSharePath(row), function(name, path) {
                             sharesTab._shares.editShare(row, name, path);
                         });
    }

    function _showMessage(caption, text, imageType, buttonType, heightFactor) {
        var window = mainWindow.createWindowCentered("qrc:///Views/Utilities/MessageBoxWindow.qml", configurationWindow, {
            "captionText": caption,
            "messageText": text,
            "imageType": imageType,
            "buttonType": buttonType
        });
        if (window === null)
            return null;
        if (heightFactor)
            window.height = window.height * heightFactor;
        window.show();
        return window;
    }

    function removeShare(row) {
        if (!_shares || row < 0)
            return;
        var users = _shares.getUsersDependentOnShare(row);
        if (users !== "") {
            _showMessage(qsTr("Error") + OurStyles.ControlStyles.hack,
                         qsTr("Cannot remove share, the following user(s) are currently locked to it:")
                         + OurStyles.ControlStyles.hack + "\n" + users, "Error", "OK", 1.2);
            return;
        }
        var window = _showMessage(qsTr("Warning") + OurStyles.ControlStyles.hack,
                                  qsTr("Are you sure you want to remove the selected share?") + OurStyles.ControlStyles.hack,
                                  "Warning", "YesNo");
        if (window)
            window.yesButtonClicked.connect(function() { sharesTab._shares.removeShareAt(row); });
    }

    Connections {
        target: sharesTab._shares
        ignoreUnknownSignals: true
        function onSelectFirstRow() {
            if (sharesTable.rowCount > 0) {
                sharesTable.selection.clear();
                sharesTable.currentRow = 0;
                sharesTable.selection.select(0);
            }
        }
    }

    ColumnLayout {
        anchors { fill: parent; topMargin: 30; leftMargin: 30; rightMargin: 30; bottomMargin: 15 }
        spacing: 10

        OurControls.Heading1 {
            text: qsTr("Shares") + OurStyles.ControlStyles.hack
        }

        TableView {
            id: sharesTable
            objectName: "sharesTable"
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: sharesTab._shares
            frameVisible: false
            focus: true
            style: OurStyles.ControlStyles.tableViewStyle
            Component.onCompleted: forceActiveFocus()

            Keys.onPressed: {
                if (event.key === Qt.Key_Delete) {
                    sharesTab.removeShare(sharesTab._firstSelectedRow());
                    event.accepted = true;
                } else if (event.key === Qt.Key_N && (event.modifiers & (Qt.ShiftModifier | Qt.ControlModifier))) {
                    sharesTab.addShare();
                    event.accepted = true;
                }
            }

            TableViewColumn {
                role: "name"
                title: qsTr("Name") + OurStyles.ControlStyles.hack
                width: OurStyles.ControlStyles.fittingColumnWidth(190, title)
            }
            TableViewColumn {
                role: "path"
                title: qsTr("Path") + OurStyles.ControlStyles.hack
                width: OurStyles.ControlStyles.fittingColumnWidth(500, title)
            }
            TableViewColumn {
                width: 30
                delegate: OurControls.ButtonTransparent {
                    Image {
                        anchors.centerIn: parent
                        source: styleData.selected ? "qrc:///Images/TrashWhite.svg" : "qrc:///Images/TrashBlack.svg"
                    }
                    onClicked: sharesTab.removeShare(styleData.row)
                }
            }
        }

        RowLayout {
            spacing: 10
            OurControls.ButtonWhite {
                objectName: "addShareButton"
                text: qsTr("Add...") + OurStyles.ControlStyles.hack
                onClicked: sharesTab.addShare()
            }
            OurControls.ButtonWhite {
                objectName: "editShareButton"
                text: qsTr("Edit") + OurStyles.ControlStyles.hack
                enabled: sharesTable.selection.count === 1
                onClicked: sharesTab.editShare(sharesTab._firstSelectedRow())
            }
        }
    }
}
