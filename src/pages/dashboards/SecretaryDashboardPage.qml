import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Dashboards

// The secretary's home page: the club's header, four figure cards and the rights.
DashboardFrame {
    id: page

    property clubValue club

    onLogoutRequested: dashboard.logout()

    ClubDashboardState {
        kind: ClubDashboardState.Secretary
        id: dashboard
        club: page.club
        Component.onCompleted: load()
    }

    DashboardHeader {
        Layout.fillWidth: true
        from: Theme.teal800
        to: Theme.teal600
        icon: "badge"
        title: "ESPACE SECRÉTAIRE"
        clubName: dashboard.clubName
        subtitle: "Gestion administrative du club"
    }
    Label {
        text: "VUE D’ENSEMBLE"
        font.bold: true
        font.pixelSize: 16
    }
    ClubFigures {
        Layout.fillWidth: true
        dashboard: dashboard
    }
    RightsNotice {
        Layout.fillWidth: true
        icon: "admin_panel_settings"
        title: "Droits du Secrétaire"
        text: "Le Secrétaire gère les tâches administratives, les élèves et les présences."
        note: "La gestion financière reste réservée au Président et au Trésorier."
    }
}
