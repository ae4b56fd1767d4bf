pragma Singleton
import QtQuick 2.4

// Colours of the dark theme; a colour of eight hexadecimal digits carries its alpha first.
Item {
    readonly property string vantorelFooterLogoPath: "qrc:///Images/VantorelFooterWhite.png"
    readonly property string vantorelAboutWindowLogoPath: "qrc:///Images/VantorelLogoWhite.png"
    readonly property string dialTrackPath: "qrc:///Images/DialTrackDark.svg"

    readonly property color foregroundText: "#eeeeee"
    readonly property color foregroundTextDisabled: "#80eeeeee"
    readonly property color foregroundHeading: "#aaffffff"
    readonly property color backgroundWindow: "#313334"
    readonly property color backgroundPanel1: "#3e3f40"
    readonly property color backgroundPanel2: "#39393a"
    readonly property color highlightBlue: "#1c94d6"
    readonly property color highlightBlueForLocalSession: "#266694"
    readonly property color focusBorder: highlightBlue
    readonly property color fieldBackground: "#363637"
    readonly property color tabHeaderBackground: "#39393a"
    readonly property color menuBarBackground: "#464849"
    readonly property color buttonForeground: "#eeeeee"
    readonly property color buttonBackground: "#252627"
    readonly property color buttonShadow: "#55000000"
    readonly property color buttonChecked: "#000000"
    readonly property color buttonHovered: "#151617"
    readonly property color buttonPressed: buttonChecked
    readonly property color darkenMouseOver: "#05000000"
    readonly property color darkenMouseOver2: "#25000000"
    readonly property color tableRow: "#363637"
    readonly property color tableRowAlternate: "#39393a"
    readonly property color tableHeaderBackground: backgroundPanel1
    readonly property color tableHeaderHover: backgroundPanel2
    readonly property color progressBarBackground: buttonBackground
    readonly property color progressBarGreen: "#00ad68"
    readonly property color progressBarGrey: "#959a9e"
    readonly property color addressEditButtonBackground: "#363636"
    readonly property color addressEditButtonPressed: "#363636"
    readonly property color addressbarBorder: addressEditButtonBackground
    readonly property color simulatedIO: "#D61C1C"
    readonly property color reconnectingTabBackground: "#9ba9b0"
    readonly property color browserShortcutHighlight: "#333333"
    readonly property color driveButtonPressed: "black"
    readonly property color driveButtonHover: "#222222"
}
