import './ui/styles/index.css'
import { IS_MOBILE } from './data/runtime'
import { startFirstScreenReads } from './ui/workspace/firstScreenReads'

// The desktop's first reads go out before the rest of the page is fetched and parsed, so that the
// shell answers them meanwhile.
const firstScreen = IS_MOBILE ? null : startFirstScreenReads()
void import('./app/boot').then(({ boot }) => boot(firstScreen))
