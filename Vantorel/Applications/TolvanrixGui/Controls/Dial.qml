import QtQuick 2.4
import QtQuick.Controls 1.3
import QtGraphicalEffects 1.0
import "../Styles" as OurStyles

// The speed dial: 0 to 100 fills three quarters of the circle, clockwise from its lower left end.
Item {
    id: dial

    property real value: 0
    property string middleLabel: " "
    property string middleLabelUnit: " "
    property bool reconnecting: false

    // The filled share of a full turn, clamped to the track.
    readonly property real _fill: Math.min(Math.max(value * 0.0075, 0), 0.75)
    property real _shownFill: _fill
    Behavior on _shownFill {
        SpringAnimation { spring: 5; damping: 1.5 }
    }

    implicitWidth: 200
    implicitHeight: 200

    Image {
        id: track
        width: dial.width
        height: width
        anchors.centerIn: parent
        source: OurStyles.ControlStyles.theme.dialTrackPath
        sourceSize { width: track.width; height: track.height }
    }

    Image {
        id: gradientImage
        anchors.fill: track
        source: "qrc:///Images/DialGradient.png"
        visible: false
    }

    ConicalGradient {
        id: valueMask
        anchors.fill: track
        angle: 225
        visible: false
        gradient: Gradient {
            GradientStop { position: 0; color: "white" }
            GradientStop { position: dial._shownFill; color: "white" }
            GradientStop { position: dial._shownFill + 0.0001; color: "transparent" }
        }
    }

    OpacityMask {
        anchors.fill: track
        source: gradientImage
        maskSource: valueMask
        visible: dial._shownFill > 0
    }

    Image {
        anchors.fill: track
        source: "qrc:///Images/DialTicks.svg"
        sourceSize { width: track.width; height: track.height }
    }

    Column {
        anchors.centerIn: track
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: dial.middleLabel
            color: OurStyles.ControlStyles.theme.foregroundText
            font.family: OurStyles.ControlStyles.regularFont
            font.pixelSize: Math.max(1, dial.width / 7)
            renderType: Text.NativeRendering
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: dial.middleLabelUnit
            color: OurStyles.ControlStyles.theme.foregroundText
            font.family: OurStyles.ControlStyles.regularFont
            font.pixelSize: Math.max(1, dial.width / 16)
            renderType: Text.NativeRendering
        }
    }

    BusyIndicator {
        anchors.centerIn: track
        width: dial.width / 5
        height: width
        running: dial.reconnecting
        visible: dial.reconnecting
    }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        y: dial.height * 0.89
        visible: dial.reconnecting
        text: qsTr("Reconnecting...") + OurStyles.ControlStyles.hack
        color: OurStyles.ControlStyles.theme.foregroundText
        font.family: OurStyles.ControlStyles.regularFont
        font.pixelSize: Math.max(1, dial.width / 20)
        renderType: Text.NativeRendering
    }
}
