pragma Singleton
import QtQuick 2.4

// Colours of the light theme; a colour of eight hexadecimal digits carries its alpha first.
Item {
    readonly property string vantorelFooterLogoPath: "qrc:///Images/VantorelFooterBlack.png"
    readonly property string vantorelAboutWindowLogoPath: "qrc:///Images/VantorelLogoBlack.png"
    readonly property string dialTrackPath: "qrc:///Images/DialTrack.svg"

    readonly property color foregroundText: "#111111"
    readonly property color foregroundTextDisabled: "#80111111"
    readonly property color foregroundHeading: "#aa000000"
    readonly property color backgroundWindow: "#c4cbd0"
    readonly property color backgroundPanel1: "#eaeded"
    readonly property color backgroundPanel2: "#d6dbdd"
    readonly property color highlightBlue: "#1c94d6"
    readonly property color highlightBlueForLocalSession: "#266694"
    readonly property color focusBorder: highlightBlue
    readonly property color fieldBackground: "white"
    readonly property color tabHeaderBackground: "#38404b"
    readonly property color menuBarBackground: "#9ba9b0"
    readonly property color buttonForeground: "#64696c"
    readonly property color buttonBackground: "#a5f7fdff"
    readonly property color buttonShadow: "#b4b6b6"
    readonly property color buttonChecked: "#d6dcdf"
    readonly property color buttonHovered: "white"
    readonly property color buttonPressed: buttonChecked
    readonly property color darkenMouseOver: "#05000000"
    readonly property color darkenMouseOver2: "#25000000"
    readonly property color tableRow: "white"
    readonly property color tableRowAlternate: "#f8f8f8"
    readonly property color tableHeaderBackground: backgroundPanel1
    readonly property color tableHeaderHover: "#e0e0e0"
    readonly property color progressBarBackground: backgroundWindow
    readonly property color progressBarGreen: "#00ad68"
    readonly property color progressBarGrey: "#959a9e"
    readonly property color addressEditButtonBackground: "white"
    readonly property color addressEditButtonPressed: "white"
    readonly property color addressbarBorder: "#d2d4d4"
    readonly property color simulatedIO: "#d61c1c"
    readonly property color reconnectingTabBackground: menuBarBackground
    readonly property color browserShortcutHighlight: "#dddddd"
    readonly property color driveButtonPressed: "#44000000"
    readonly property color driveButtonHover: "#11000000"
}
