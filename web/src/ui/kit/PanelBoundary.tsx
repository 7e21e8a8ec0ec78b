/// Keeps a render fault inside the panel or card that threw: it shows what failed there, logs it, and
/// the rest of the workspace keeps working. "다시 시도" renders the panel anew, for a fault that has passed.
import { Component, type ErrorInfo, type ReactNode } from 'react'

export interface PanelBoundaryProps {
  /// Names the panel in the log.
  name: string
  children: ReactNode
  /// Draws the fault in the panel's place; a plain notice with a retry button by default.
  fallback?: (message: string, retry: () => void) => ReactNode
}

interface PanelBoundaryState {
  message: string | null
}

function faultMessage(error: unknown): string {
  if (error instanceof Error) return error.message || error.name
  return String(error)
}

export class PanelBoundary extends Component<PanelBoundaryProps, PanelBoundaryState> {
  state: PanelBoundaryState = { message: null }

  static getDerivedStateFromError(error: unknown): PanelBoundaryState {
    return { message: faultMessage(error) }
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error(`[화면] ${this.props.name} 표시 실패:`, error, info.componentStack)
  }

  private readonly retry = () => this.setState({ message: null })

  render(): ReactNode {
    const { message } = this.state
    if (message === null) return this.props.children
    if (this.props.fallback) return this.props.fallback(message, this.retry)
    return (
      <div className="panel-fault" role="alert">
        <p>이 영역을 표시하지 못했습니다: {message}</p>
        <button type="button" onClick={this.retry}>
          다시 시도
        </button>
      </div>
    )
  }
}
