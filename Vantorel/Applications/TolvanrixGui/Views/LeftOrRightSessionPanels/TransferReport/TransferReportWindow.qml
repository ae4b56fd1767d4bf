import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import QtQuick.Window 2.2
import "../../../Controls" as OurControls
import "../../../Styles" as OurStyles

// A server's transfer report: what the server logged for a period, beside its users narrowed by a
// filter. Made for one session; every opening loads the report of the period set in the model.
Window {
    id: transferReportWindow

    // The session view model whose transfer report is shown.
    property var session: null

    readonly property var _report: session ? session.transferReport : null
    readonly property string _hack: OurStyles.ControlStyles.hack

    function loadAll(selectFirstRowAfterLoad) {
        if (_report)
            _report.loadAll(selectFirstRowAfterLoad);
    }

    // A date property's value as a date, or null when it holds none.
    function _dateOrNull(value) {
        return value instanceof Date && !isNaN(value.getTime()) ? value : null;
    }

    // Set while the pickers are being shown the model's period, so that they do not write it back.
    property bool _showingPeriod: false

    function _showPeriod() {
        if (!_report)
            return;
        _showingPeriod = true;
        var maximum = _dateOrNull(_report.maximumDate);
        if (maximum !== null) {
            fromPicker.maximumDate = maximum;
            toPicker.maximumDate = maximum;
        }
        var from = _dateOrNull(_report.fromDate);
        if (from !== null)
            fromPicker.currentDate = from;
        var to = _dateOrNull(_report.toDate);
        if (to !== null)
            toPicker.currentDate = to;
        _showingPeriod = false;
    }

    title: qsTr("Transfer Report") + _hack
    width: 800
    height: 600
    color: OurStyles.ControlStyles.theme.backgroundPanel2

    Component.onCompleted: {
        _showPeriod();
        loadAll(true);
    }

    on_ReportChanged: _showPeriod()

    Connections {
        target: transferReportWindow._report
        ignoreUnknownSignals: true
        function onFromDateSignal() { transferReportWindow._showPeriod(); }
        function onToDateSignal() { transferReportWindow._showPeriod(); }
        function onMaximumDateSignal() { transferReportWindow._showPeriod(); }
    }

    onVisibleChanged: {
        if (!visible)
            transferReportWindow.destroy();
    }

    Action {
        id: closeAction
        text: qsTr("Close") + transferReportWindow._hack
        onTriggered: transferReportWindow.close()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        focus: true

        Keys.onEscapePressed: closeAction.trigger()
        Keys.onReturnPressed: closeAction.trigger()
        Keys.onEnterPressed: closeAction.trigger()

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 30
            Layout.rightMargin: 30
            Layout.topMargin: 30
            Layout.bottomMargin: 15
            spacing: 30

            ColumnLayout {
                Layout.fillHeight: true
                Layout.preferredWidth: 200
                spacing: 15

                OurControls.Heading1 { text: qsTr("Period") + transferReportWindow._hack }
                OurControls.Heading2 { text: qsTr("From") + transferReportWindow._hack }
                OurControls.DatePicker {
                    id: fromPicker
                    objectName: "fromDatePicker"
                    parentWindow: transferReportWindow
                    implicitWidth: 200
                    // Only a day the user picked is written back.
                    onCurrentDateChanged: {
                        if (!transferReportWindow._showingPeriod && transferReportWindow._report)
                            transferReportWindow._report.fromDate = currentDate;
                    }
                }
                OurControls.Heading2 { text: qsTr("To") + transferReportWindow._hack }
                OurControls.DatePicker {
                    id: toPicker
                    objectName: "toDatePicker"
                    parentWindow: transferReportWindow
                    implicitWidth: 200
                    onCurrentDateChanged: {
                        if (!transferReportWindow._showingPeriod && transferReportWindow._report)
                            transferReportWindow._report.toDate = currentDate;
                    }
                }
                OurControls.Heading2 { text: qsTr("Users") + transferReportWindow._hack }
                TextField {
                    id: filterField
                    objectName: "filterField"
                    Layout.preferredWidth: 200
                    style: OurStyles.ControlStyles.textFieldStyle
                    // What the user types goes to the model, which keeps it trimmed; the field keeps the text.
                    onTextChanged: {
                        if (transferReportWindow._report)
                            transferReportWindow._report.filter = text;
                    }
                }
                TableView {
                    id: usersTable
                    objectName: "usersTable"
                    Layout.preferredWidth: 200
                    Layout.fillHeight: true
                    model: transferReportWindow._report ? transferReportWindow._report.filteredUsers : null
                    selectionMode: SelectionMode.SingleSelection
                    frameVisible: false
                    style: OurStyles.ControlStyles.tableViewStyle

                    Binding {
                        target: usersTable
                        property: "currentRow"
                        value: transferReportWindow._report ? transferReportWindow._report.filteredUserSelected : -1
                    }
                    onCurrentRowChanged: {
                        if (currentRow >= 0 && currentRow < rowCount && !selection.contains(currentRow)) {
                            selection.clear();
                            selection.select(currentRow);
                        }
                        var report = transferReportWindow._report;
                        if (report && currentRow >= 0 && report.filteredUserSelected !== currentRow)
                            report.filteredUserSelected = currentRow;
                    }

                    TableViewColumn {
                        role: "name"
                        title: qsTr("Name") + transferReportWindow._hack
                        width: OurStyles.ControlStyles.fittingColumnWidth(130, title)
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 5

                OurControls.Heading1 {
                    Layout.fillWidth: true
                    text: transferReportWindow._report ? transferReportWindow._report.filteredUserSelectedAsString : ""
                    elide: Text.ElideRight
                }
                TableView {
                    id: reportTable
                    objectName: "reportTable"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    model: transferReportWindow._report ? transferReportWindow._report.transferReportList : null
                    frameVisible: false
                    style: OurStyles.ControlStyles.tableViewStyle

                    TableViewColumn { role: "start"; title: qsTr("Start") + transferReportWindow._hack; width: OurStyles.ControlStyles.fittingColumnWidth(100, title) }
                    TableViewColumn { role: "action"; title: qsTr("Action") + transferReportWindow._hack; width: OurStyles.ControlStyles.fittingColumnWidth(100, title) }
                    TableViewColumn { role: "user"; title: qsTr("User") + transferReportWindow._hack; width: OurStyles.ControlStyles.fittingColumnWidth(100, title) }
                    TableViewColumn { role: "host"; title: qsTr("Host") + transferReportWindow._hack; width: OurStyles.ControlStyles.fittingColumnWidth(100, title) }
                    TableViewColumn {
                        role: "transferStarted"
                        title: qsTr("Transfer Started") + transferReportWindow._hack
                        width: OurStyles.ControlStyles.fittingColumnWidth(100, title)
                    }
                    TableViewColumn { role: "duration"; title: qsTr("Duration") + transferReportWindow._hack; width: OurStyles.ControlStyles.fittingColumnWidth(100, title) }
                    TableViewColumn { role: "size"; title: qsTr("Size") + transferReportWindow._hack; width: OurStyles.ControlStyles.fittingColumnWidth(100, title) }
                }
                // Paging is not offered yet: the row is a placeholder without actions.
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 5
                    OurControls.Heading1 {
                        Layout.fillWidth: true
                        text: ""
                    }
                    OurControls.TextBlock {
                        objectName: "pagingText"
                        text: "1-30 of 212"
                    }
                    OurControls.ButtonWhite {
                        minimumWidth: 30
                        Layout.preferredWidth: 30
                        Image {
                            source: "qrc:///Images/DownArrow.svg"
                            rotation: 90
                        }
                    }
                    OurControls.ButtonWhite {
                        minimumWidth: 30
                        Layout.preferredWidth: 30
                        Image {
                            source: "qrc:///Images/DownArrow.svg"
                            rotation: -90
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 57
            color: OurStyles.ControlStyles.theme.backgroundPanel1
            Row {
                anchors { right: parent.right; rightMargin: 30; verticalCenter: parent.verticalCenter }
                spacing: 10
                OurControls.ButtonWhite {
                    objectName: "exportButton"
                    text: qsTr("Export...") + transferReportWindow._hack
                }
                OurControls.ButtonWhite {
                    objectName: "closeButton"
                    action: closeAction
                }
            }
        }
    }
}
