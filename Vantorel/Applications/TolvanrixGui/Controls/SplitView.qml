import QtQuick 2.4
import QtQuick.Controls 1.3 as Controls

// A split view whose handle only shows itself while the mouse is over it or it is being dragged.
Controls.SplitView {
    id: splitView

    property int minimumWidth: 20
    property int minimumHeight: 20

    handleDelegate: Item {
        width: splitView.orientation === Qt.Horizontal ? 10 : 1
        height: splitView.orientation === Qt.Horizontal ? 1 : 10
        Rectangle {
            anchors.centerIn: parent
            width: splitView.orientation === Qt.Horizontal ? 5 : 100
            height: splitView.orientation === Qt.Horizontal ? 100 : 5
            radius: 2.5
            color: "black"
            opacity: styleData.pressed || styleData.resizing ? 0.5 : (styleData.hovered ? 0.2 : 0)
        }
    }
}
