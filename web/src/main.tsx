import { createRoot } from 'react-dom/client'
import { App } from './app/App'

const container = document.getElementById('root')
if (container) {
  document.getElementById('boot-splash')?.remove()
  createRoot(container).render(<App />)
}
