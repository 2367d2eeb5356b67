pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmaron.Components

// A labelled list of choices with a leading icon; long items are cut with an ellipsis.
ColumnLayout {
    id: root

    property string label
    property string icon
    property alias model: combo.model
    property alias currentIndex: combo.currentIndex
    property alias box: combo

    signal activated(int index)

    spacing: 0

    Label {
        text: root.label
        font.pixelSize: 12
        color: Theme.onSurfaceVariant
    }

    ComboBox {
        id: combo

        Layout.fillWidth: true
        leftPadding: 36
        onActivated: (index) => root.activated(index)

        contentItem: Label {
            text: combo.displayText
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }

        delegate: ItemDelegate {
            id: item

            required property int index
            required property string modelData

            width: ListView.view ? ListView.view.width : implicitWidth
            highlighted: combo.highlightedIndex === index
            contentItem: Label {
                text: item.modelData
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
        }

        Icon {
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            name: root.icon
            color: Theme.onSurfaceVariant
        }
    }
}
