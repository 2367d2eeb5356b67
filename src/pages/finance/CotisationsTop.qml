import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Finance

// The dues page above its member lines: the filters, then the month's figures or the
// load's progress or its failure.
ColumnLayout {
    id: top

    // The page's state; an idle one until it is given.
    property CotisationsPageState dues: CotisationsPageState {}

    spacing: 12

    FinanceSeasonBar {
        Layout.fillWidth: true
        seasonText: top.dues.seasonText
        hint: top.dues.seasonHint
        busy: top.dues.loading
        onEdited: (text) => top.dues.seasonText = text
        onRefreshRequested: top.dues.load()

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label { text: "Mois"; font.pixelSize: 12; color: Theme.onSurfaceVariant }
                ComboBox {
                    objectName: "monthBox"
                    Layout.fillWidth: true
                    model: top.dues.monthNames
                    currentIndex: top.dues.monthIndex
                    onActivated: (index) => top.dues.monthIndex = index
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label { text: "Année"; font.pixelSize: 12; color: Theme.onSurfaceVariant }
                ComboBox {
                    objectName: "yearBox"
                    Layout.fillWidth: true
                    model: top.dues.yearLabels
                    currentIndex: top.dues.yearIndex
                    onActivated: (index) => top.dues.yearIndex = index
                }
            }
        }
    }

    LoadingState {
        Layout.alignment: Qt.AlignHCenter
        running: top.dues.loading
    }

    ErrorCard {
        objectName: "cotisationsError"
        Layout.fillWidth: true
        visible: !top.dues.loading && top.dues.errorText !== ""
        title: "Impossible de charger les cotisations."
        text: top.dues.errorText
        retry: true
        onRetryRequested: top.dues.load()
    }

    // The figures, 4, 2 or 1 per row by the width they share.
    Flow {
        id: cards
        readonly property real cardWidth: top.dues.cardWidth(width)
        Layout.fillWidth: true
        visible: top.dues.showContent
        spacing: 12
        MetricCard { width: cards.cardWidth; label: "Élèves"; value: top.dues.memberCountText; icon: "groups" }
        MetricCard { width: cards.cardWidth; label: "Payées"; value: top.dues.paidCountText; icon: "check_circle"; color: Theme.green800 }
        MetricCard { width: cards.cardWidth; label: "Non payées"; value: top.dues.unpaidCountText; icon: "pending"; color: Theme.red800 }
        MetricCard { width: cards.cardWidth; label: "Montant attendu"; value: top.dues.expectedTotalText; icon: "account_balance_wallet" }
    }

    FinanceListCard {
        objectName: "monthRevenue"
        Layout.fillWidth: true
        visible: top.dues.showContent
        icon: "payments"
        title: "Recettes du mois"
        subtitle: top.dues.periodText
        amount: top.dues.collectedTotalText
    }

    Label {
        visible: top.dues.showContent
        Layout.topMargin: 8
        text: top.dues.headingText
        font.bold: true
        font.pixelSize: 18
    }

    FinanceListCard {
        Layout.fillWidth: true
        visible: top.dues.noMembers
        icon: "person_off"
        title: "Aucun élève actif."
    }
}
