/// Each day of the month as a column: the working bar from clock-in to clock-out and the spans away
/// from the desk over it, on an axis from 07:00 at the bottom to 24:00 at the top.
import { formatMinutes, formatWorkDate } from '../../../integrations/company/workApi'
import { useCursorTooltip, TOOLTIP_WIDTH } from './useCursorTooltip'
import { chartHeightPercent, chartTopPercent, TICKS, type WorkChartDay } from './workChart'

const place = (start: string, end: string) => ({ top: `${chartTopPercent(end)}%`, height: `${chartHeightPercent(start, end)}%` })

export function WorkStatusChart({ days }: { days: readonly WorkChartDay[] }) {
  const { tooltip, show, hide } = useCursorTooltip()
  return (
    <div className="work-chart-wrap">
      <div className="work-chart" onMouseLeave={hide}>
        <div className="work-chart-axis" aria-hidden="true">
          {TICKS.map((tick) => (
            <span key={tick} style={{ top: `${chartTopPercent(tick)}%` }}>
              {tick}
            </span>
          ))}
        </div>
        <div className="work-chart-plot">
          {TICKS.map((tick) => (
            <div key={tick} className="work-chart-line" style={{ top: `${chartTopPercent(tick)}%` }} />
          ))}
          <div className="work-chart-columns">
            {days.map((day) => (
              <div key={day.yymmdd} className="work-chart-column" data-day={day.day}>
                {day.work && (
                  <div
                    className="work-chart-bar"
                    style={place(day.work.start, day.work.end)}
                    onMouseMove={(event) =>
                      show(event, [
                        formatWorkDate(day.yymmdd),
                        `${day.work!.start} - ${day.work!.actualEnd}`,
                        `${formatMinutes(day.work!.workMinutes)} 근무 · ${formatMinutes(day.work!.afkMinutes)} 이석`,
                      ])
                    }
                  />
                )}
                {day.afkSpans.map((span) => (
                  <div
                    key={span.start}
                    className="work-chart-afk"
                    style={place(span.start, span.end)}
                    onMouseMove={(event) => show(event, [formatWorkDate(day.yymmdd), `${span.start} - ${span.end}`, `${formatMinutes(span.minutes)} 이석`])}
                  />
                ))}
              </div>
            ))}
          </div>
        </div>
        <div className="work-chart-days" aria-hidden="true">
          {days.map((day) => (
            <span key={day.yymmdd}>{day.day}</span>
          ))}
        </div>
      </div>
      <div className="work-chart-legend">
        <span className="work-chart-key work" /> 근무
        <span className="work-chart-key afk" /> 이석
        <span className="work-chart-note">가로축은 일(日), 새벽 퇴근은 23:59로 표시됩니다. 막대에 마우스를 올리면 상세가 보입니다.</span>
      </div>
      {tooltip && (
        <div className="work-chart-tooltip" role="tooltip" style={{ left: tooltip.left, top: tooltip.top, width: TOOLTIP_WIDTH }}>
          {tooltip.lines.map((line, index) => (
            <div key={index}>{line}</div>
          ))}
        </div>
      )}
    </div>
  )
}
