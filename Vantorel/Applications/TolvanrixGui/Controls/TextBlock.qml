import QtQuick 2.4
import "../Styles" as OurStyles

Text {
    color: OurStyles.ControlStyles.theme.foregroundText
    font.family: OurStyles.ControlStyles.regularFont
    font.pixelSize: 14
    lineHeightMode: Text.FixedHeight
    lineHeight: 20
    renderType: Text.NativeRendering
}
