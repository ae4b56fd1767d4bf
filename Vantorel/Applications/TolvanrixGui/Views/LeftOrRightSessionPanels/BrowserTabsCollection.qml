import QtQuick 2.4
import QtQuick.Controls 1.3
import QtQuick.Controls.Styles 1.3
import "../../Styles" as OurStyles

// The tab view of one side of the main window: one tab per session. The selected tab takes the colour of
// its session's kind; remote sessions have a close button.
TabView {
    id: tabsCollection

    property int tabHeight: 34
    property Component rightCorner: null
    // From a tab index to that tab's session view model, or null. Without one set, the session that the
    // tab's own content was given is used.
    property var injectedGetSessionCallback: null

    signal closeButtonClicked(int tabIndex)

    function _sessionAt(index) {
        if (injectedGetSessionCallback)
            return injectedGetSessionCallback(index);
        var tab = getTab(index);
        // The property rather than getSession(), so that a binding follows the session once it is set.
        if (tab && tab.item && tab.item.session !== undefined)
            return tab.item.session;
        return null;
    }

    style: TabViewStyle {
        tabsMovable: false
        tabOverlap: 0
        frameOverlap: 0
        frame: Rectangle {
            color: OurStyles.ControlStyles.theme.backgroundPanel1
        }
        tabBar: Rectangle {
            color: OurStyles.ControlStyles.theme.tabHeaderBackground
        }
        rightCorner: Item {
            implicitWidth: cornerLoader.item ? cornerLoader.item.implicitWidth + 8 : 0
            implicitHeight: tabsCollection.tabHeight
            Loader {
                id: cornerLoader
                anchors { fill: parent; margins: 4 }
                sourceComponent: tabsCollection.rightCorner
            }
        }
        tab: Rectangle {
            id: tabRectangle

            readonly property var _session: tabsCollection._sessionAt(styleData.index)
            readonly property bool _isLocal: _session !== null && _session !== undefined && _session.isLocal === true
            readonly property bool _isRemote: _session !== null && _session !== undefined && _session.isRemote === true
            readonly property bool _isReconnecting: _session !== null && _session !== undefined
                                                    && _session.isReconnecting === true
            readonly property bool _isSimulated: _session !== null && _session !== undefined
                                                 && _session.isSimulatedIO === true

            implicitWidth: Math.round(Math.min(styleData.availableWidth / Math.max(1, tabsCollection.count),
                                               tabText.implicitWidth + (_isRemote ? 37 : 32)))
            implicitHeight: tabsCollection.tabHeight
            color: {
                if (!styleData.selected)
                    return OurStyles.ControlStyles.theme.tabHeaderBackground;
                if (_isLocal)
                    return OurStyles.ControlStyles.theme.highlightBlueForLocalSession;
                if (_isReconnecting)
                    return OurStyles.ControlStyles.theme.reconnectingTabBackground;
                if (_isSimulated)
                    return OurStyles.ControlStyles.theme.simulatedIO;
                return OurStyles.ControlStyles.theme.highlightBlue;
            }

            Rectangle {
                anchors.fill: parent
                color: OurStyles.ControlStyles.theme.darkenMouseOver2
                visible: !styleData.selected && (styleData.pressed || styleData.hovered)
            }

            Text {
                id: tabText
                textFormat: Text.PlainText
                anchors { fill: parent; leftMargin: 15; rightMargin: tabRectangle._isRemote ? 20 : 15 }
                text: styleData.title + " "
                      + (tabRectangle._isSimulated ? qsTr("(Simulated I/O)") : "") + OurStyles.ControlStyles.hack
                color: "white"
                opacity: !styleData.enabled ? 0.2 : (styleData.selected || styleData.pressed || styleData.hovered ? 1 : 0.5)
                font.family: OurStyles.ControlStyles.regularFont
                font.pixelSize: 14
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideMiddle
                renderType: Text.NativeRendering
            }

            Image {
                anchors { top: parent.top; right: parent.right; topMargin: 2; rightMargin: 2 }
                width: 16
                height: 16
                visible: tabRectangle._isRemote
                source: "qrc:///Images/CloseIcon.png"
                MouseArea {
                    anchors.fill: parent
                    enabled: tabRectangle._isRemote
                    onClicked: tabsCollection.closeButtonClicked(styleData.index)
                }
            }
        }
    }
}
