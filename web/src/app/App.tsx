/// Root view of the page.
export function App() {
  return (
    <main data-testid="app-root">
      <h1>Orvane Note</h1>
    </main>
  )
}
