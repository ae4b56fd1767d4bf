import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import "../../Controls" as OurControls
import "../../Styles" as OurStyles

// A history list of the active remote session: a table of the columns given as children, and below it
// a button that clears the list while it has rows. The concrete tabs give the list, the texts (so that
// each keeps its own translations) and what clearing does.
ColumnLayout {
    id: historyTab

    default property alias columns: historyTable.data
    property alias model: historyTable.model
    property string clearHistoryText

    signal clearHistoryClicked()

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
        frameVisible: false
        style: OurStyles.ControlStyles.tableViewStyle
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 35
        color: OurStyles.ControlStyles.theme.backgroundPanel2

        OurControls.ButtonWhite {
            objectName: "clearHistoryButton"
            anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
            text: historyTab.clearHistoryText
            enabled: historyTable.rowCount > 0
            onClicked: historyTab.clearHistoryClicked()
        }
    }
}
