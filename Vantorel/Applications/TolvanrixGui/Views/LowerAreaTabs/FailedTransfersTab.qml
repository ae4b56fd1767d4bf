import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import "../../Controls" as OurControls
import "../../Styles" as OurStyles

// The transfers of the active remote session that failed.
ColumnLayout {
    id: failedTab

    readonly property bool _hasMainWindow: typeof mainWindow !== "undefined" && mainWindow !== null
    readonly property var _session: typeof gl_main !== "undefined" && gl_main !== null
                                    ? gl_main.activeRemoteSession : null
    readonly property var _history: _session ? _session.historyData : null
    readonly property string _hack: OurStyles.ControlStyles.hack

    spacing: 0
    enabled: !(_hasMainWindow && mainWindow.activeSessionIsReconnecting())

    TableView {
        id: historyTable
        objectName: "historyTable"
        Layout.fillWidth: true
        Layout.fillHeight: true
        model: failedTab._history ? failedTab._history.failedHistoryList : null
        frameVisible: false
        style: OurStyles.ControlStyles.tableViewStyle

        TableViewColumn { role: "jobName"; title: qsTr("Job Name") + failedTab._hack; width: 200 }
        TableViewColumn { role: "source"; title: qsTr("Source") + failedTab._hack; width: 100 }
        TableViewColumn { role: "destination"; title: qsTr("Destination") + failedTab._hack; width: 100 }
        TableViewColumn { role: "size"; title: qsTr("Size") + failedTab._hack; width: 90 }
        TableViewColumn { role: "started"; title: qsTr("Started") + failedTab._hack; width: 90 }
        // The history keeps no reason for a failure, so this column stays empty.
        TableViewColumn { title: qsTr("Message") + failedTab._hack; width: 120 }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 35
        color: OurStyles.ControlStyles.theme.backgroundPanel2

        OurControls.ButtonWhite {
            objectName: "clearHistoryButton"
            anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
            text: qsTr("Clear History") + failedTab._hack
            enabled: historyTable.rowCount > 0
            onClicked: {
                if (failedTab._history)
                    failedTab._history.clearFailedHistoryList();
            }
        }
    }
}
