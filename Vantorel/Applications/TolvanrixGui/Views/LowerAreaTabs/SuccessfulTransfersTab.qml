import QtQuick 2.4
import QtQuick.Controls 1.3

// The transfers of the active remote session that completed.
HistoryTab {
    id: successfulTab

    model: _history ? _history.successfulHistoryList : null
    clearHistoryText: qsTr("Clear History") + _hack
    onClearHistoryClicked: {
        if (_history)
            _history.clearSuccessfulHistoryList();
    }

    TableViewColumn { role: "jobName"; title: qsTr("Job Name") + successfulTab._hack; width: 200 }
    TableViewColumn { role: "source"; title: qsTr("Source") + successfulTab._hack; width: 100 }
    TableViewColumn { role: "destination"; title: qsTr("Destination") + successfulTab._hack; width: 100 }
    TableViewColumn { role: "size"; title: qsTr("Size") + successfulTab._hack; width: 90 }
    TableViewColumn { role: "started"; title: qsTr("Started") + successfulTab._hack; width: 90 }
    TableViewColumn { role: "finished"; title: qsTr("Finished") + successfulTab._hack; width: 90 }
    TableViewColumn { role: "averageSpeed"; title: qsTr("Average Speed") + successfulTab._hack; width: 120 }
}
