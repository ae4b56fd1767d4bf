import QtQuick 2.4
import QtQuick.Controls 1.3
import "../../Styles" as OurStyles

// The transfers of the active remote session that completed.
HistoryTab {
    id: successfulTab

    model: _history ? _history.successfulHistoryList : null
    clearHistoryText: qsTr("Clear History") + _hack
    onClearHistoryClicked: {
        if (_history)
            _history.clearSuccessfulHistoryList();
    }

    TableViewColumn { role: "jobName"; title: qsTr("Job Name") + successfulTab._hack; width: OurStyles.ControlStyles.fittingColumnWidth(200, title) }
    TableViewColumn { role: "source"; title: qsTr("Source") + successfulTab._hack; width: OurStyles.ControlStyles.fittingColumnWidth(100, title) }
    TableViewColumn { role: "destination"; title: qsTr("Destination") + successfulTab._hack; width: OurStyles.ControlStyles.fittingColumnWidth(100, title) }
    TableViewColumn { role: "size"; title: qsTr("Size") + successfulTab._hack; width: OurStyles.ControlStyles.fittingColumnWidth(90, title) }
    TableViewColumn { role: "started"; title: qsTr("Started") + successfulTab._hack; width: OurStyles.ControlStyles.dateColumnWidth(90, title) }
    TableViewColumn { role: "finished"; title: qsTr("Finished") + successfulTab._hack; width: OurStyles.ControlStyles.dateColumnWidth(90, title) }
    TableViewColumn { role: "averageSpeed"; title: qsTr("Average Speed") + successfulTab._hack; width: OurStyles.ControlStyles.fittingColumnWidth(120, title) }
}
