/// How a tool family hands its service's own failures to the model: as a non-terminal answer that
/// names the reason, while any other error goes on to the agent loop.
import type { ChatTool } from '../chatTool'

type ErrorClass = abstract new (...args: never[]) => Error

/// The answer for a refused or failed action of a connected service.
export function actionFailure(message: string): string {
  return `실행하지 못했다. 사유: ${message} 이 사유를 사용자에게 그대로 알리고, 성공한 것처럼 말하지 마라.`
}

/// The tool's run, with errors of the given classes answered by `describe` of their message.
export function answeringFailures(classes: readonly ErrorClass[], describe: (message: string) => string, run: ChatTool['run']): ChatTool['run'] {
  return async (args, ctx) => {
    try {
      return await run(args, ctx)
    } catch (error) {
      if (classes.some((errorClass) => error instanceof errorClass)) return { content: describe((error as Error).message) }
      throw error
    }
  }
}
