import { createRoot } from 'react-dom/client'
import { App } from './app/App'
import { installLinkClicks } from './host/linkClicks'

installLinkClicks()

const container = document.getElementById('root')
if (container) {
  document.getElementById('boot-splash')?.remove()
  createRoot(container).render(<App />)
}
