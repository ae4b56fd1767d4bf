import QtQuick 2.4
import QtQuick.Controls 1.3
import "../../Styles" as OurStyles

// The transfers of the active remote session that failed.
HistoryTab {
    id: failedTab

    model: _history ? _history.failedHistoryList : null
    clearHistoryText: qsTr("Clear History") + _hack
    onClearHistoryClicked: {
        if (_history)
            _history.clearFailedHistoryList();
    }

    TableViewColumn { role: "jobName"; title: qsTr("Job Name") + failedTab._hack; width: OurStyles.ControlStyles.fittingColumnWidth(200, title) }
    TableViewColumn { role: "source"; title: qsTr("Source") + failedTab._hack; width: OurStyles.ControlStyles.fittingColumnWidth(100, title) }
    TableViewColumn { role: "destination"; title: qsTr("Destination") + failedTab._hack; width: OurStyles.ControlStyles.fittingColumnWidth(100, title) }
    TableViewColumn { role: "size"; title: qsTr("Size") + failedTab._hack; width: OurStyles.ControlStyles.fittingColumnWidth(90, title) }
    TableViewColumn { role: "started"; title: qsTr("Started") + failedTab._hack; width: OurStyles.ControlStyles.dateColumnWidth(90, title) }
    // The history keeps no reason for a failure, so this column stays empty.
    TableViewColumn { title: qsTr("Message") + failedTab._hack; width: OurStyles.ControlStyles.fittingColumnWidth(120, title) }
}
