import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Layouts 1.1
import "../../Controls" as OurControls
import "../../Styles" as OurStyles

// The sessions connected to the server of the active remote session, for a user who may see them.
Item {
    id: activityTab

    readonly property bool _hasMain: typeof gl_main !== "undefined" && gl_main !== null
    readonly property bool _hasMainWindow: typeof mainWindow !== "undefined" && mainWindow !== null
    readonly property var _activity: _hasMain ? gl_main.activityData : null
    readonly property string _hack: OurStyles.ControlStyles.hack

    visible: _hasMain && gl_main.canShowVantorelServerActivity === true
    enabled: !(_hasMainWindow && mainWindow.activeSessionIsReconnecting())

    TableView {
        objectName: "activityTable"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: parent.bottom; bottomMargin: 30 }
        model: activityTab._activity ? activityTab._activity.activityList : null
        selectionMode: SelectionMode.NoSelection
        frameVisible: false
        style: OurStyles.ControlStyles.tableViewStyle

        TableViewColumn { role: "user"; title: qsTr("Username") + activityTab._hack; width: OurStyles.ControlStyles.fittingColumnWidth(90, title) }
        TableViewColumn { role: "connected"; title: qsTr("Connected") + activityTab._hack; width: OurStyles.ControlStyles.dateColumnWidth(90, title) }
        TableViewColumn { role: "source"; title: qsTr("Source") + activityTab._hack; width: OurStyles.ControlStyles.fittingColumnWidth(90, title) }
        TableViewColumn { role: "destination"; title: qsTr("Destination") + activityTab._hack; width: OurStyles.ControlStyles.fittingColumnWidth(90, title) }
        TableViewColumn { role: "jobName"; title: qsTr("Job Name") + activityTab._hack; width: OurStyles.ControlStyles.fittingColumnWidth(200, title) }
        TableViewColumn { role: "direction"; title: qsTr("Direction") + activityTab._hack; width: OurStyles.ControlStyles.fittingColumnWidth(90, title) }
        TableViewColumn { role: "status"; title: qsTr("Status") + activityTab._hack; width: OurStyles.ControlStyles.fittingColumnWidth(100, title) }
        TableViewColumn { role: "speed"; title: qsTr("Speed") + activityTab._hack; width: OurStyles.ControlStyles.fittingColumnWidth(90, title) }
        TableViewColumn { role: "transferred"; title: qsTr("Transferred") + activityTab._hack; width: OurStyles.ControlStyles.fittingColumnWidth(90, title) }
        TableViewColumn {
            role: "progress"
            title: qsTr("Progress") + activityTab._hack
            width: 130
            delegate: Item {
                id: progressCell
                readonly property int _value: styleData.value !== undefined && styleData.value !== null
                                              ? styleData.value : 0
                RowLayout {
                    anchors { fill: parent; leftMargin: 10; rightMargin: 10 }
                    spacing: 6
                    ProgressBar {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        minimumValue: 0
                        maximumValue: 100
                        value: progressCell._value
                        style: OurStyles.ControlStyles.blueProgressBarStyle
                    }
                    Text {
                        Layout.alignment: Qt.AlignVCenter
                        Layout.preferredWidth: 36
                        horizontalAlignment: Text.AlignRight
                        text: progressCell._value + "%"
                        color: styleData.selected ? "white" : OurStyles.ControlStyles.theme.foregroundText
                        font.family: OurStyles.ControlStyles.regularFont
                        font.pixelSize: 14
                        renderType: Text.NativeRendering
                    }
                }
            }
        }
    }
}
