pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Statistics

// The club statistics: the summary cards, then the distributions, the attendance and
// the revenue, each line with its share drawn as a bar.
Page {
    id: page

    property clubValue club

    title: "Statistiques"
    header: AppBar {
        title: page.title
        showBack: page.StackView.index > 0
        IconButton {
            objectName: "refreshStatistics"
            iconName: "refresh"
            toolTipText: "Actualiser"
            enabled: !stats.loading
            onClicked: stats.load()
        }
    }
    background: Rectangle { color: Theme.background }

    StatisticsPageState {
        id: stats
        club: page.club
    }
    Component.onCompleted: stats.load()

    component SectionTitle: Label {
        Layout.topMargin: 12
        font.pixelSize: 18
        font.bold: true
        color: Theme.onSurface
    }

    // A card of share lines, or its sentence when there is none. The lines are made
    // anew each time the figures are read, a card at a time over a few frames rather
    // than all in the one that brings them.
    component ShareList: Card {
        id: list

        property var rows: []
        property string emptyText
        property color barColor: Theme.primary
        property bool ready
        readonly property bool made: lines.status === Loader.Ready

        onReadyChanged: lines.follow()

        Loader {
            id: lines
            width: parent.width
            asynchronous: true
            function follow() {
                if (list.ready)
                    setSource("ShareLines.qml", { rows: list.rows, emptyText: list.emptyText, barColor: list.barColor })
                else
                    source = ""
            }
            Component.onCompleted: follow()
        }
    }

    // The page shows once the lines at its top are made; those further down, out of
    // sight at first, fill their cards in the frames that follow.
    readonly property bool shown: stats.ready && gradeList.made

    LoadingState {
        anchors.centerIn: parent
        running: stats.loading || (stats.ready && !page.shown)
    }

    ErrorState {
        objectName: "statisticsError"
        anchors.centerIn: parent
        width: Math.min(520, parent.width - 48)
        visible: !stats.loading && stats.errorMessage !== ""
        text: stats.errorMessage
        onRetryRequested: stats.load()
    }

    Flickable {
        id: scroller

        anchors.fill: parent
        visible: page.shown
        contentHeight: column.implicitHeight + 48
        clip: true
        // Pulled down past its top and let go, the overview reads the figures again.
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (verticalOvershoot < -64) stats.load()
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column

            x: (scroller.width - width) / 2
            y: 24
            width: Math.min(1100, scroller.width - 48)
            spacing: 12

            Label {
                objectName: "statisticsClubName"
                Layout.fillWidth: true
                text: stats.clubName
                font.pixelSize: 26
                font.bold: true
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                text: "Vue d’ensemble du club"
                color: Theme.onSurfaceVariant
            }

            GridLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                columns: stats.cardColumns(column.width)
                columnSpacing: 12
                rowSpacing: 12
                Repeater {
                    model: stats.cards
                    delegate: MetricCard {
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: stats.cardWidth(column.width)
                        icon: modelData.icon
                        label: modelData.title
                        value: modelData.text
                        color: modelData.accent
                        badgeSize: 48
                        badgeRadius: 12
                        iconSize: 28
                        badgeAlignment: Qt.AlignTop
                        gap: 16
                        valueSize: 24
                    }
                }
            }

            SectionTitle { text: "Répartition par grade" }
            ShareList {
                id: gradeList
                objectName: "gradeDistribution"
                ready: stats.ready
                rows: stats.gradeRows
                emptyText: "Aucune donnée disponible."
            }

            SectionTitle { text: "Répartition par KUP" }
            ShareList {
                objectName: "kupDistribution"
                ready: stats.ready
                rows: stats.kupRows
                emptyText: "Aucune donnée disponible."
                barColor: Theme.purple800
            }

            SectionTitle { text: "Présences" }
            ShareList {
                objectName: "attendanceCounts"
                ready: stats.ready
                rows: stats.attendanceRows
                barColor: Theme.orange800
            }
            Card {
                RowLayout {
                    width: parent.width
                    spacing: 12
                    Icon {
                        Layout.alignment: Qt.AlignTop
                        name: "info"
                        color: Theme.onSurfaceVariant
                    }
                    Label {
                        Layout.fillWidth: true
                        text: "Le taux de présence considère les retards comme des présences et utilise uniquement les enregistrements de présence disponibles."
                        wrapMode: Text.Wrap
                        color: Theme.onSurfaceVariant
                    }
                }
            }

            SectionTitle { text: "Recettes par catégorie" }
            ShareList {
                objectName: "revenueByCategory"
                ready: stats.ready
                rows: stats.revenueRows
                emptyText: "Aucune recette enregistrée."
                barColor: Theme.teal600
            }

            SectionTitle { text: "Inscriptions par mois" }
            ShareList {
                objectName: "registrationsByMonth"
                ready: stats.ready
                rows: stats.monthRows
                emptyText: "Aucune donnée disponible."
                barColor: Theme.blue800
            }
        }
    }
}
