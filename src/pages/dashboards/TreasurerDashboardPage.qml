pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Dashboards

// The treasurer's home page: five finance module cards and the rights.
DashboardFrame {
    id: page

    property clubValue club

    onLogoutRequested: dashboard.logout()

    TreasurerDashboardState {
        id: dashboard
        club: page.club
    }

    DashboardHeader {
        Layout.fillWidth: true
        from: Theme.green900
        to: Theme.green600
        icon: "account_balance_wallet"
        title: "ESPACE TRÉSORIER"
        clubName: dashboard.clubName
        subtitle: "Gestion financière du club"
    }
    Label {
        text: "MODULES FINANCIERS"
        font.bold: true
        font.pixelSize: 16
    }
    // Cards of one row take the tallest one's height.
    GridLayout {
        id: modules
        Layout.fillWidth: true
        columns: dashboard.cardColumns(page.columnWidth)
        columnSpacing: 16
        rowSpacing: 16

        Repeater {
            model: dashboard.cards
            delegate: FigureCard {
                required property int index
                required property var modelData
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: dashboard.cardWidth(page.columnWidth)
                icon: modelData.icon
                title: modelData.title
                text: modelData.text
                accent: modelData.accent
                mutedText: true
                showArrow: true
                tappable: true
                onTapped: dashboard.open(index)
            }
        }
    }
    RightsNotice {
        Layout.fillWidth: true
        icon: "shield"
        title: "Droits du Trésorier"
        text: "Le Trésorier gère les cotisations, paiements et opérations financières du club."
        note: "Les données administratives et les présences ne sont pas accessibles depuis cet espace."
    }
}
