import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmaron.Components
import Velmaron.Dashboards

// The president's home page: the club's header and four figure cards.
DashboardFrame {
    id: page

    property clubValue club

    brandingLabel: "Velmaron"
    onLogoutRequested: dashboard.logout()

    ClubDashboardState {
        kind: ClubDashboardState.President
        id: dashboard
        club: page.club
        Component.onCompleted: load()
    }

    DashboardHeader {
        Layout.fillWidth: true
        from: Theme.blue900
        to: Theme.blue700
        icon: "sports_martial_arts"
        title: "ESPACE PRÉSIDENT"
        clubName: dashboard.clubName
        subtitle: "Administration générale du club"
    }
    Label {
        text: "VUE D’ENSEMBLE"
        font.bold: true
        font.pixelSize: 16
    }
    ClubFigures {
        Layout.fillWidth: true
        dashboard: dashboard
        showArrows: true
    }
}
