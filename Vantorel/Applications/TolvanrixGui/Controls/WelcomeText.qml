import QtQuick 2.4
import "../Styles" as OurStyles

Text {
    color: OurStyles.ControlStyles.theme.foregroundText
    font.family: OurStyles.ControlStyles.regularFont
    font.pixelSize: 18
    wrapMode: Text.WordWrap
    lineHeightMode: Text.FixedHeight
    lineHeight: 30
    renderType: Text.NativeRendering
}
