import QtQuick
import Velmaron.Components

// A symbol of the Material icon font, named by its ligature ("home", "logout").
Text {
    property string name
    property real size: 24

    text: name
    font.family: Theme.iconFontFamily
    font.pixelSize: size
    color: Theme.onSurface
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
