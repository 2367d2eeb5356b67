import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components

// A backup page button with its icon before the label: filled, or drawn as an
// outline. While `busy` its icon gives way to a small progress indicator.
Button {
    id: root

    property string iconName
    property bool outlined: false
    property bool busy: false

    highlighted: !outlined
    flat: outlined
    Material.accent: Theme.primary
    topInset: 0
    bottomInset: 0
    implicitHeight: 48
    font.bold: true

    // Enter presses the focused button as Space does.
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    FocusRing { control: root }

    readonly property color tint: !enabled ? Theme.onSurfaceVariant : outlined ? Theme.primary : Theme.onPrimary

    // Spacers on both sides centre the icon and the label.
    contentItem: RowLayout {
        spacing: 10
        Item { Layout.fillWidth: true }
        Item {
            implicitWidth: 22
            implicitHeight: 22
            Icon {
                anchors.fill: parent
                name: root.iconName
                size: 22
                color: root.tint
                visible: !root.busy
            }
            BusyIndicator {
                anchors.fill: parent
                padding: 0
                visible: root.busy
                running: root.busy
            }
        }
        Label {
            Layout.maximumWidth: root.availableWidth - 32
            text: root.text
            font: root.font
            elide: Text.ElideRight
            color: root.tint
        }
        Item { Layout.fillWidth: true }
    }
    background: Rectangle {
        implicitHeight: 48
        radius: 4
        color: root.outlined
               ? (root.down ? Theme.primaryPressed
                            : root.hovered ? Theme.primaryHovered
                                           : "transparent")
               : !root.enabled ? Theme.onSurfaceDisabledContainer
                               : root.down ? Qt.darker(Theme.primary, 1.15)
                                           : root.hovered ? Qt.lighter(Theme.primary, 1.08) : Theme.primary
        border.width: root.outlined ? 1 : 0
        border.color: Theme.outline
    }
}
