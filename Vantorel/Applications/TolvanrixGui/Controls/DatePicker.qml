import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Window 2.2
import "../Styles" as OurStyles

// A read-only date field that opens a calendar just below itself.
Item {
    id: picker

    property Window parentWindow: null
    property date currentDate: new Date()
    property date minimumDate: "0001-01-01"
    property date maximumDate: "9999-01-01"

    implicitWidth: 100
    implicitHeight: 27
    width: implicitWidth
    height: implicitHeight

    function _twoDigits(number) {
        return number < 10 ? "0" + number : "" + number;
    }

    function _format(value) {
        return value.getFullYear() + "-" + _twoDigits(value.getMonth() + 1) + "-" + _twoDigits(value.getDate());
    }

    function _openCalendar() {
        var position = picker.mapToItem(null, 0, picker.height);
        calendarWindow.x = (parentWindow ? parentWindow.x : 0) + position.x;
        calendarWindow.y = (parentWindow ? parentWindow.y : 0) + position.y;
        calendar.minimumDate = picker.minimumDate;
        calendar.maximumDate = picker.maximumDate;
        calendar.selectedDate = picker.currentDate;
        calendarWindow.openedJustNow = true;
        openingGrace.restart();
        calendarWindow.show();
        calendarWindow.requestActivate();
        calendar.forceActiveFocus();
    }

    function _closeCalendar() {
        if (!calendarWindow.visible)
            return;
        calendarWindow.close();
        picker.currentDate = calendar.selectedDate;
        if (parentWindow)
            parentWindow.requestActivate();
    }

    TextField {
        id: field
        anchors.fill: parent
        readOnly: true
        activeFocusOnPress: true
        text: picker._format(picker.currentDate)
        style: OurStyles.ControlStyles.textFieldStyle
        Keys.onSpacePressed: picker._openCalendar()
    }

    Image {
        anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
        source: "qrc:///Images/CalendarIcon.png"
        opacity: !picker.enabled ? 0.2 : (pickerMouse.containsMouse ? 1 : 0.5)
    }

    MouseArea {
        id: pickerMouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            field.forceActiveFocus();
            picker._openCalendar();
        }
    }

    // A window that opens may lose the activation once while the system settles it; only a later loss
    // means the user went elsewhere.
    Timer {
        id: openingGrace
        interval: 50
        onTriggered: calendarWindow.openedJustNow = false
    }

    Window {
        id: calendarWindow
        property bool openedJustNow: false
        flags: Qt.Tool | Qt.FramelessWindowHint
        width: calendar.implicitWidth
        height: calendar.implicitHeight
        onActiveChanged: {
            if (!active && !openedJustNow)
                picker._closeCalendar();
        }
        // As a tool window it counts as active for as long as its parent window is, so a click back into
        // the parent window does not change "active"; the focus leaving it does.
        onActiveFocusItemChanged: {
            if (activeFocusItem === null && visible && !openedJustNow)
                picker._closeCalendar();
        }

        Calendar {
            id: calendar
            anchors.fill: parent
            onClicked: picker._closeCalendar()
            Keys.onEscapePressed: picker._closeCalendar()
        }
    }
}
