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

    // A card of share lines, or its sentence when there is none.
    component ShareList: Card {
        id: list

        property var rows: []
        property string emptyText
        property color barColor: Theme.primary

        ColumnLayout {
            width: parent.width
            spacing: 14

            Label {
                Layout.fillWidth: true
                visible: list.rows.length === 0
                text: list.emptyText
                color: Theme.onSurfaceVariant
                wrapMode: Text.Wrap
            }
            Repeater {
                model: list.rows
                delegate: ColumnLayout {
                    id: line
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 6
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        Icon {
                            visible: line.modelData.icon !== ""
                            name: line.modelData.icon
                            size: 20
                            color: list.barColor
                        }
                        Label {
                            Layout.fillWidth: true
                            text: line.modelData.label
                            elide: Text.ElideRight
                        }
                        Label {
                            text: line.modelData.value
                            font.bold: true
                        }
                    }
                    ShareBar {
                        Layout.fillWidth: true
                        visible: line.modelData.bar
                        fraction: line.modelData.fraction
                        fill: list.barColor
                    }
                }
            }
        }
    }

    LoadingState {
        anchors.centerIn: parent
        running: stats.loading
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
        visible: stats.ready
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
                objectName: "gradeDistribution"
                rows: stats.gradeRows
                emptyText: "Aucune donnée disponible."
            }

            SectionTitle { text: "Répartition par KUP" }
            ShareList {
                objectName: "kupDistribution"
                rows: stats.kupRows
                emptyText: "Aucune donnée disponible."
                barColor: Theme.purple800
            }

            SectionTitle { text: "Présences" }
            ShareList {
                objectName: "attendanceCounts"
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
                rows: stats.revenueRows
                emptyText: "Aucune recette enregistrée."
                barColor: Theme.teal600
            }

            SectionTitle { text: "Inscriptions par mois" }
            ShareList {
                objectName: "registrationsByMonth"
                rows: stats.monthRows
                emptyText: "Aucune donnée disponible."
                barColor: Theme.blue800
            }
        }
    }
}
