import './ui/styles/index.css'
import { startDesktopFirstScreen } from './app/firstScreen'

const firstScreen = startDesktopFirstScreen()
void import('./app/boot').then(({ boot }) => boot(firstScreen))
