import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import "../../Controls" as OurControls
import "../../Styles" as OurStyles

// The queue of the active remote session beside the progress dial of its running transfer.
OurControls.SplitView {
    id: transfersTab

    readonly property bool _hasMainWindow: typeof mainWindow !== "undefined" && mainWindow !== null
    readonly property var _session: typeof gl_main !== "undefined" && gl_main !== null
                                    ? gl_main.activeRemoteSession : null
    readonly property var _transfers: _session ? _session.transfers : null
    readonly property string _hack: OurStyles.ControlStyles.hack

    // Row 0 is the running transfer, which is cancelled; any other row only leaves the queue.
    function removeOrCancelTransfer(row) {
        if (!_hasMainWindow || row < 0)
            return;
        var window = mainWindow.createWindowCentered("qrc:///Views/Utilities/MessageBoxWindow.qml", mainWindow, {
            "captionText": qsTr("Warning") + _hack,
            "messageText": row === 0 ? qsTr("Are you sure you want to cancel this transfer?") + _hack
                                     : qsTr("Are you sure you want to remove this transfer?") + _hack,
            "imageType": "Warning",
            "buttonType": "YesNo"
        });
        if (window === null)
            return;
        window.yesButtonClicked.connect(function() { gl_main.removeOrCancelTransfer(row); });
        window.show();
    }

    function _firstSelectedRow() {
        var first = -1;
        queueTable.selection.forEach(function(row) {
            if (first < 0 || row < first)
                first = row;
        });
        return first;
    }

    orientation: Qt.Horizontal
    enabled: !(_hasMainWindow && mainWindow.activeSessionIsReconnecting())

    TableView {
        id: queueTable
        objectName: "queueTable"
        Layout.minimumWidth: 200
        Layout.fillWidth: true
        model: transfersTab._transfers ? transfersTab._transfers.transfersList : null
        selectionMode: SelectionMode.SingleSelection
        frameVisible: false
        style: OurStyles.ControlStyles.tableViewStyle

        // The session's selection moves the table; the table's selection is written back.
        Binding {
            target: queueTable
            property: "currentRow"
            value: transfersTab._transfers ? transfersTab._transfers.transferSelected : -1
        }
        onCurrentRowChanged: {
            if (currentRow >= 0 && currentRow < rowCount && !selection.contains(currentRow)) {
                selection.clear();
                selection.select(currentRow);
            }
            if (transfersTab._transfers && transfersTab._transfers.transferSelected !== currentRow)
                transfersTab._transfers.transferSelected = currentRow;
        }

        Keys.onDeletePressed: {
            var row = transfersTab._firstSelectedRow();
            if (row >= 0)
                transfersTab.removeOrCancelTransfer(row);
            event.accepted = true;
        }

        TableViewColumn {
            role: "status"
            title: qsTr("Status") + transfersTab._hack
            width: OurStyles.ControlStyles.fittingColumnWidth(90, title)
        }
        TableViewColumn {
            role: "jobName"
            title: qsTr("Job Name") + transfersTab._hack
            width: OurStyles.ControlStyles.fittingColumnWidth(100, title)
        }
        TableViewColumn {
            role: "source"
            title: qsTr("Source") + transfersTab._hack
            width: OurStyles.ControlStyles.fittingColumnWidth(150, title)
        }
        TableViewColumn {
            role: "destination"
            title: qsTr("Destination") + transfersTab._hack
            width: OurStyles.ControlStyles.fittingColumnWidth(150, title)
        }
        TableViewColumn {
            role: "added"
            title: qsTr("Added") + transfersTab._hack
            width: OurStyles.ControlStyles.dateColumnWidth(130, title)
        }
        TableViewColumn {
            title: ""
            width: 26
            resizable: false
            delegate: OurControls.ButtonTransparent {
                anchors.fill: parent
                minimumWidth: 26
                minimumHeight: 24
                onClicked: transfersTab.removeOrCancelTransfer(styleData.row)
                Image {
                    source: styleData.selected ? "qrc:///Images/TrashWhite.svg" : "qrc:///Images/TrashBlack.svg"
                    sourceSize { width: 16; height: 16 }
                }
            }
        }
    }

    TransfersTabDialContainer {
        Layout.minimumWidth: 550
        width: 628
    }
}
