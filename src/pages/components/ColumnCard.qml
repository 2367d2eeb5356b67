import QtQuick
import QtQuick.Layouts
import Velmaron.Components

// A card whose children stack in one column, `spacing` apart.
Card {
    id: root

    default property alias content: column.data

    spacing: 12

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: root.spacing
    }
}
