import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components

// A raised surface holding one section of a page, as wide as its layout.
Pane {
    Layout.fillWidth: true
    padding: 16
    Material.background: Theme.surface
    Material.elevation: 1
}
