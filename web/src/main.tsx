import './ui/styles/index.css'
import { startDesktopFirstScreen } from './app/firstScreen'
import { initAttachmentRendering } from './ui/markdown/attachmentUrls'

// Both go out before the rest of the page is fetched and parsed, so the shell answers them meanwhile.
const firstScreen = startDesktopFirstScreen()
const attachments = initAttachmentRendering()
void import('./app/boot').then(({ boot }) => boot(firstScreen, attachments))
