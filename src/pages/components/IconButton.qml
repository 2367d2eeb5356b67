import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmaron.Components

// A round button showing one icon, with an optional tooltip and the focus outline.
ToolButton {
    id: root

    property string iconName
    property color iconColor: Theme.onSurface
    property string toolTipText

    implicitWidth: 48
    implicitHeight: 48
    contentItem: Icon {
        name: root.iconName
        color: root.iconColor
    }
    Accessible.name: root.toolTipText

    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    ToolTip {
        id: tip

        objectName: "iconButtonToolTip"
        visible: root.toolTipText !== "" && (root.hovered || root.visualFocus)
        delay: 500
        text: root.toolTipText
        // The bars this button sits in set a dark foreground for their own content,
        // which the tooltip would otherwise take onto its dark background.
        Material.foreground: Theme.inverseOnSurface
    }

    FocusRing {
        control: root
        gap: 0
        radius: width / 2
    }
}
