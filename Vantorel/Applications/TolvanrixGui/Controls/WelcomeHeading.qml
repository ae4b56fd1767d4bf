import QtQuick 2.4
import "../Styles" as OurStyles

Text {
    color: OurStyles.ControlStyles.theme.foregroundText
    font.family: OurStyles.ControlStyles.regularFont
    font.pixelSize: 35
    renderType: Text.NativeRendering
}
