import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmaron

// A button on the secondary container colour, between filled and outlined.
Button {
    Material.background: Theme.secondaryContainer
    Material.foreground: Theme.onSecondaryContainer
    Material.elevation: 0
}
