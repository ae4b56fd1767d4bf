import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import "../../Controls" as OurControls
import "../../Styles" as OurStyles

// The transfers of the active remote session that completed.
ColumnLayout {
    id: successfulTab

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
        model: successfulTab._history ? successfulTab._history.successfulHistoryList : null
        frameVisible: false
        style: OurStyles.ControlStyles.tableViewStyle

        TableViewColumn { role: "jobName"; title: qsTr("Job Name") + successfulTab._hack; width: 200 }
        TableViewColumn { role: "source"; title: qsTr("Source") + successfulTab._hack; width: 100 }
        TableViewColumn { role: "destination"; title: qsTr("Destination") + successfulTab._hack; width: 100 }
        TableViewColumn { role: "size"; title: qsTr("Size") + successfulTab._hack; width: 90 }
        TableViewColumn { role: "started"; title: qsTr("Started") + successfulTab._hack; width: 90 }
        TableViewColumn { role: "finished"; title: qsTr("Finished") + successfulTab._hack; width: 90 }
        TableViewColumn { role: "averageSpeed"; title: qsTr("Average Speed") + successfulTab._hack; width: 120 }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 35
        color: OurStyles.ControlStyles.theme.backgroundPanel2

        OurControls.ButtonWhite {
            objectName: "clearHistoryButton"
            anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
            text: qsTr("Clear History") + successfulTab._hack
            enabled: historyTable.rowCount > 0
            onClicked: {
                if (successfulTab._history)
                    successfulTab._history.clearSuccessfulHistoryList();
            }
        }
    }
}
