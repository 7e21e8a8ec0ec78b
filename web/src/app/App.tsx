import { TaskView } from '../ui/workspace/TaskView'

/// Root view of the page.
export function App() {
  return (
    <main data-testid="app-root" className="app">
      <TaskView />
    </main>
  )
}
