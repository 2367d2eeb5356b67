pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Dashboards

// The figures of a club dashboard: a waiting card, the sentence when they cannot be
// read, or the four cards in a wrapping row.
Item {
    id: root

    property ClubDashboardState dashboard
    property bool showArrows: false

    implicitHeight: root.dashboard && root.dashboard.status === ClubDashboardState.Ready ? grid.implicitHeight
                                                                                 : placeholder.implicitHeight

    Pane {
        id: placeholder
        width: parent.width
        implicitHeight: 120
        visible: !root.dashboard || root.dashboard.status !== ClubDashboardState.Ready
        Material.elevation: 1
        Material.background: Theme.surface

        LoadingState {
            anchors.centerIn: parent
            running: !root.dashboard || root.dashboard.status === ClubDashboardState.Loading
        }
        Label {
            anchors.fill: parent
            visible: root.dashboard !== null && root.dashboard.status === ClubDashboardState.Unavailable
            text: "Les indicateurs du club ne sont pas disponibles pour le moment."
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
        }
    }

    // Cards of one row take the tallest one's height.
    GridLayout {
        id: grid
        width: parent.width
        columns: root.dashboard ? root.dashboard.cardColumns(width) : 1
        columnSpacing: 16
        rowSpacing: 16
        visible: !placeholder.visible

        Repeater {
            model: root.dashboard ? root.dashboard.cards : []
            delegate: FigureCard {
                required property var modelData
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: root.dashboard.cardWidth(root.width)
                icon: modelData.icon
                title: modelData.title
                text: modelData.text
                accent: modelData.accent
                showArrow: root.showArrows
            }
        }
    }
}
